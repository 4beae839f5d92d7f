/*
 * Reads a search store on disk for the history. summaryOf returns the counters text, the start
 * address and the picture count; historyImageOf returns an icon chosen from the search mode and
 * whether work is still waiting. Each static reader opens its own SearchStore and turns any
 * std::exception into a logged warning and nullopt, so one unreadable store does not stop the
 * caller. The constructor opens the store once and keeps it as m_store.
 */
#include "search/views/storedsearch.h"
#include "search/searchlog.h"

#include "search/steps/crawlcounters.h"
#include "search/steps/crawlstate.h"
#include "settings/settingsrecords.h"
#include "store/parameterrecord.h"

std::optional<StoredSearch::Summary> StoredSearch::summaryOf(const QString &storePath)
{
    try {
        SearchStore store;
        store.openSearchStore(storePath);
        Summary summary;
        // "-" is kept when the store has no parameter record; the summary is still returned with
        // its picture count.
        summary.counters = QStringLiteral("-");
        if (const std::optional<QByteArray> text = store.loadParameterRecord()) {
            SearchExtras extras;
            RunRecord run;
            SearchParameters parameters;
            readParameterRecord(*text, extras, run, parameters);
            CrawlCounters counters;
            // The counters are rebuilt from the stored ledger, the picture count and the run's
            // elapsed seconds, since no live run exists here.
            counters.restore(
                CrawlCounters::fromLedger(store.ledger(), store.pictureCount(), run.counts.elapsedSeconds));
            summary.counters = counters.text();
            summary.startAddress = extras.startAddress;
        }
        summary.pictureCount = store.pictureCount();
        return summary;
    } catch (const std::exception &error) {
        qCWarning(lcSearch) << "the search in" << storePath << "could not be read:" << error.what();
        return std::nullopt;
    }
}

std::optional<int> StoredSearch::historyImageOf(const QString &storePath)
{
    try {
        SearchStore store;
        store.openSearchStore(storePath);
        const std::optional<QByteArray> text = store.loadParameterRecord();
        if (!text)
            return std::nullopt;
        SearchExtras extras;
        RunRecord run;
        SearchParameters parameters;
        readParameterRecord(*text, extras, run, parameters);
        // Any waiting page or picture gives the stopped icon, however the run actually ended.
        const bool waiting = store.waitingPageCount() > 0 || store.waitingPictureCount() > 0;
        return searchHistoryIcon(run.searchMode, waiting ? SearchStopped : SearchFinished);
    } catch (const std::exception &error) {
        qCWarning(lcSearch) << "the search in" << storePath << "could not be read:" << error.what();
        return std::nullopt;
    }
}

StoredSearch::StoredSearch(const QString &storePath)
{
    // Unlike the static readers, nothing is caught here, so an exception from opening the store
    // reaches the caller.
    m_store.openSearchStore(storePath);
}
