#include "search/storedsearch.h"

#include "search/crawlcounters.h"
#include "settings/settingsrecords.h"
#include "store/parameterrecord.h"

std::optional<StoredSearch::Summary> StoredSearch::summaryOf(const QString &storePath)
{
    try {
        SearchStore store;
        store.OpenSearchStore(storePath);
        Summary summary;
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

StoredSearch::StoredSearch(const QString &storePath)
{
    m_store.OpenSearchStore(storePath);
}
