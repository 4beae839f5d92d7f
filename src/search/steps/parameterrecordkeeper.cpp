/*
 * Carries a search's run state to and from its store's parameter record. save gathers the
 * substring phase, mode, title and counter values with the run's extras and parameters into one
 * record; load reads them back and rebuilds the substring text and the counters.
 */
#include "search/steps/parameterrecordkeeper.h"

#include "search/steps/crawlcounters.h"
#include "search/steps/crawlstate.h"
#include "search/steps/searchrun.h"
#include "store/crawlstore.h"
#include "store/parameterrecord.h"

ParameterRecordKeeper::ParameterRecordKeeper(CrawlStore &store, SearchRun &run, CrawlState &state,
                                             CrawlCounters &counters, SearchParameters &parameters)
    : m_store(store)
    , m_run(run)
    , m_state(state)
    , m_counters(counters)
    , m_parameters(parameters)
{ }

void ParameterRecordKeeper::save()
{
    // With no open store there is nowhere to write, so the call returns without a record.
    if (!m_store.isOpen())
        return;
    RunRecord record;
    record.substringPhaseDone = m_state.substringPhaseDone;
    record.counts = m_counters.values();
    record.searchMode = m_state.searchMode;
    record.pageTitle = m_state.pageTitle;
    m_store.saveParameterRecord(buildParameterRecord(m_run.extras, record, m_parameters));
}

bool ParameterRecordKeeper::load()
{
    const std::optional<QByteArray> text = m_store.loadParameterRecord();
    if (!text)
        return false;
    RunRecord record;
    readParameterRecord(*text, m_run.extras, record, m_parameters);
    // The substring text is rebuilt from the loaded lines, so the two agree after a load.
    m_run.substringText = substringTextOf(m_run.extras.substringLines);
    m_state.substringPhaseDone = record.substringPhaseDone;
    m_state.searchMode = record.searchMode;
    m_state.pageTitle = record.pageTitle;
    // The counts are the store's over every run; the record keeps only the
    // time the runs took (a kill loses the counts of its last seconds, the
    // store does not).
    m_counters.restore(
        CrawlCounters::fromLedger(m_store.ledger(), m_store.pictureCount(), record.counts.elapsedSeconds));
    return true;
}
