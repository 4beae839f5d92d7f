#pragma once

#include "search/controller/controller.h"
#include "search/controller/controllercore.h"

// The inside of a controller, for tests that set up or look into one step
// of a whole crawl. Front ends reach none of this.
struct ControllerTestAccess
{
    static CrawlState &state(Controller &c) { return c.m_core->m_state; }
    static CrawlCounters &counters(Controller &c) { return c.m_core->m_counters; }
    static SearchParameters &searchParameters(Controller &c) { return c.m_core->m_searchParameters; }
    static SystemSettings &systemSettings(Controller &c) { return c.m_core->m_systemSettings; }
    static SearchStore &searchStore(Controller &c) { return c.m_core->m_searchStore; }
    static FetchSlots &fetchSlots(Controller &c) { return c.m_core->m_fetchSlots; }
    static PictureIntake &intake(Controller &c) { return c.m_core->m_intake; }
    static DocumentEnd &documentEnd(Controller &c) { return c.m_core->m_documentEnd; }
    static SearchHistory &searchHistory(Controller &c) { return c.m_core->m_searchHistory; }
    static SearchHistoryCommands &searchHistoryCommands(Controller &c) { return c.m_core->m_historyCommands; }
    static UrlHistory &urlHistory(Controller &c) { return c.m_core->m_urlHistory; }
    static SearchRun &run(Controller &c) { return c.m_core->m_run; }
    static PicturePageModel &picturePages(Controller &c) { return c.m_core->m_picturePages; }
};
