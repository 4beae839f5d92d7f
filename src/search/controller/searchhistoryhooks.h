#pragma once

#include <QString>
#include <QStringList>

// What the search history needs from the store, the picture list and the
// main window when it opens or deletes a search. The crawl's glue implements
// it; every step does nothing unless overridden.
class SearchHistoryHooks
{
public:
    virtual ~SearchHistoryHooks() = default;

    // SaveParameterRecord and closeSearchStore for the open search; errors ignored.
    virtual void saveAndCloseCurrentStore() { }
    // closeSearchStore; errors ignored.
    virtual void closeCurrentStore() { }
    // For the open search being deleted: its store goes without its log
    // being copied into it first (which only synced the disk for a file
    // deleted at once). Errors ignored.
    virtual void discardCurrentStore() { closeCurrentStore(); }
    // OpenSearchStore at the path, LoadParameterRecord into the current
    // parameters and crawl state, showSearchPictures. Errors propagate.
    virtual void openSearchStore(const QString &storePath) { Q_UNUSED(storePath); }
    // While a search runs: the pages show the search of the store at the
    // path, opened to be read only, and no longer the running one. Errors
    // propagate.
    virtual void browseSearchStore(const QString &storePath) { Q_UNUSED(storePath); }
    // The pages show the open (running) search again; the store looked at
    // is closed.
    virtual void endBrowsing() { }
    // The picture list's rows as file paths: folder column + file name column.
    virtual QStringList listedPictureFiles() { return {}; }
    virtual void clearPictureList() { }
    // clearPicture of the picture viewer.
    virtual void clearPicture() { }
    // The counters go to zero; the elapsed time stays.
    virtual void clearCounters() { }
    // The parts of the refresh after opening that belong to other windows:
    // substrings indicator, picture-list check boxes, the big-pictures and
    // Continue commands from the store's tables, Favorites "&Add", the
    // search's parameters saved as the ones in force (all but its login and
    // proxy), the one-second timer and time panel, view mode.
    virtual void refreshViewsAfterOpen() { }
    virtual void setCaption(const QString &caption) { Q_UNUSED(caption); }
};
