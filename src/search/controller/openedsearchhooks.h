#pragma once

#include "search/controller/searchhistoryhooks.h"

class CrawlCounters;
class CrawlDisplay;
class CrawlStore;
class FetchSlots;
class OpenSearchView;
class PicturePageModel;
class SearchStore;
class ParameterRecordKeeper;
class SettingsStore;
struct CrawlState;
struct SearchParameters;
struct SearchRun;

// What opening and deleting a search from the history needs of the store,
// the parameter record and the views.
class OpenedSearchHooks : public SearchHistoryHooks
{
public:
    struct Parts
    {
        const CrawlState &state;
        SearchRun &run;
        SearchParameters &parameters;
        SettingsStore &settingsStore;
        CrawlStore &store;
        ParameterRecordKeeper &record;
        FetchSlots &fetch;
        CrawlCounters &counters;
        CrawlDisplay &display;
        // Another search looked at while one runs, and the pages showing it.
        SearchStore &browsedStore;
        const OpenSearchView &browsedView;
        PicturePageModel &pages;
    };

    explicit OpenedSearchHooks(const Parts &parts);

    void saveAndCloseCurrentStore() override;
    void closeCurrentStore() override;
    void discardCurrentStore() override;
    void openSearchStore(const QString &storePath) override;
    void browseSearchStore(const QString &storePath) override;
    void endBrowsing() override;
    QStringList listedPictureFiles() override;
    void clearPictureList() override;
    void clearPicture() override;
    void clearCounters() override;
    void refreshViewsAfterOpen() override;
    void setCaption(const QString &caption) override;

private:
    Parts m_;
};
