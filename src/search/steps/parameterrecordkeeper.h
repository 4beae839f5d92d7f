#pragma once

class CrawlCounters;
class CrawlStore;
struct CrawlState;
struct SearchParameters;
struct SearchRun;

// Writes the open search's parameter record from the current values, and
// reads one back into them when a search is opened.
class ParameterRecordKeeper
{
public:
    ParameterRecordKeeper(CrawlStore &store, SearchRun &run, CrawlState &state, CrawlCounters &counters,
                          SearchParameters &parameters);

    // Nothing when no store is open; store errors throw.
    void save();
    // False when the store holds no record.
    bool load();

private:
    CrawlStore &m_store;
    SearchRun &m_run;
    CrawlState &m_state;
    CrawlCounters &m_counters;
    SearchParameters &m_parameters;
};
