#pragma once

#include "search/controller.h"

// The inside of a controller, for tests that set up or look into one step
// of a whole crawl. Front ends reach none of this.
struct ControllerTestAccess
{
    static CrawlState &state(Controller &c) { return c.m_state; }
    static CrawlCounters &counters(Controller &c) { return c.m_counters; }
    static SearchParameters &searchParameters(Controller &c) { return c.m_searchParameters; }
    static SystemSettings &systemSettings(Controller &c) { return c.m_systemSettings; }
    static SearchStore &searchStore(Controller &c) { return c.m_searchStore; }
    static FetchSlots &fetchSlots(Controller &c) { return c.m_fetchSlots; }
    static PictureIntake &intake(Controller &c) { return c.m_intake; }
    static DocumentEnd &documentEnd(Controller &c) { return c.m_documentEnd; }
    static SearchHistory &searchHistory(Controller &c) { return c.m_searchHistory; }
    static SearchHistoryCommands &searchHistoryCommands(Controller &c) { return c.m_historyCommands; }
    static UrlHistory &urlHistory(Controller &c) { return c.m_urlHistory; }
    static SearchRun &run(Controller &c) { return c.m_run; }
};
