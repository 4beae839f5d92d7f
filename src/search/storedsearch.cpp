/*
 * Reads a stored search's file apart from the open search: a summary of its counters and start
 * address, or the icon for its history entry. Each static reader opens its own store and turns any
 * std::exception into an empty answer, so an unreadable file simply shows nothing.
 */
#include "search/storedsearch.h"

#include "search/crawlcounters.h"
#include "search/crawlstate.h"
#include "settings/settingsrecords.h"
#include "store/parameterrecord.h"

std::optional<StoredSearch::Summary> StoredSearch::summaryOf(const QString &storePath)
{
    try {
        SearchStore store;
        store.OpenSearchStore(storePath);
        Summary summary;
        // Without a parameter record the counters read "-", while the picture count is still taken
        // from the store.
        summary.counters = QStringLiteral("-");
        if (const std::optional<QByteArray> text = store.LoadParameterRecord()) {
            SearchExtras extras;
            RunRecord run;
            SearchParameters parameters;
            ReadParameterRecord(*text, extras, run, parameters);
            CrawlCounters counters;
            counters.restore(CrawlCounters::FromLedger(store.Ledger(), store.PictureCount(), run.counts.ElapsedSeconds));
            summary.counters = counters.text();
            summary.startAddress = extras.startAddress;
        }
        summary.pictureCount = store.PictureCount();
        return summary;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<int> StoredSearch::historyImageOf(const QString &storePath)
{
    try {
        SearchStore store;
        store.OpenSearchStore(storePath);
        const std::optional<QByteArray> text = store.LoadParameterRecord();
        if (!text)
            return std::nullopt;
        SearchExtras extras;
        RunRecord run;
        SearchParameters parameters;
        ReadParameterRecord(*text, extras, run, parameters);
        // A store with pages or pictures still waiting shows as stopped, one with none as
        // finished.
        const bool waiting = store.WaitingPageCount() > 0 || store.WaitingPictureCount() > 0;
        return SearchHistoryIcon(run.SearchMode, waiting ? SearchStopped : SearchFinished);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Unlike the static readers, the constructor lets an exception from opening reach its caller.
StoredSearch::StoredSearch(const QString &storePath)
{
    m_store.OpenSearchStore(storePath);
}
