#include "search/controller/openedsearchhooks.h"
#include "search/searchlog.h"

#include "net/fetchslots.h"
#include "search/steps/crawlcounters.h"
#include "search/controller/crawldisplay.h"
#include "search/steps/crawlstate.h"
#include "search/steps/parameterrecordkeeper.h"
#include "search/views/picturepagemodel.h"
#include "search/steps/searchrun.h"
#include "settings/settingsstore.h"
#include "store/crawlstore.h"
#include "store/parameterrecord.h"
#include "store/searchstore.h"

#include <QUrl>

namespace {
// The kind of search a store's parameter record names; a store without one
// (or unreadable) counts as a search of any pictures.
SearchKind storedSearchKind(SearchStore &store)
{
    try {
        if (const std::optional<QByteArray> text = store.loadParameterRecord()) {
            SearchExtras extras;
            RunRecord run;
            SearchParameters parameters;
            readParameterRecord(*text, extras, run, parameters);
            return run.searchMode;
        }
    } catch (const std::exception &error) {
        qCWarning(lcSearch) << "the kind of search in" << store.path() << "could not be read:" << error.what();
    }
    return SearchKind::AnyPicture;
}
} // namespace

OpenedSearchHooks::OpenedSearchHooks(const Parts &parts)
    : m_(parts)
{ }

// The window goes on after these: the copy of the store's log into its
// file, with its syncs, is left to the closing thread.
void OpenedSearchHooks::saveAndCloseCurrentStore()
{
    m_.record.save();
    m_.store.closeSearchStoreInBackground();
}

void OpenedSearchHooks::closeCurrentStore()
{
    m_.store.closeSearchStoreInBackground();
}

void OpenedSearchHooks::discardCurrentStore()
{
    m_.store.discardSearchStore();
}

void OpenedSearchHooks::openSearchStore(const QString &storePath)
{
    m_.store.openSearchStore(storePath);
    m_.record.load();
    // The record holds the search's login and proxy without passwords:
    // they come back from where passwords are kept.
    m_.settingsStore.recallSearchPasswords(m_.parameters, QUrl(m_.run.extras.startAddress).host());
    m_.display.announceOpenedSearch();
}

void OpenedSearchHooks::browseSearchStore(const QString &storePath)
{
    // Read only: the running search is the one writer of the stores, and its
    // settings, record and counters stay what the windows talk about.
    m_.browsedStore.openSearchStoreToRead(storePath);
    m_.pages.showOtherSearch(m_.browsedView);
    // Its tick boxes as its own kind of search has them, the ticks as stored
    // (changing them is refused while the run goes on).
    m_.display.showPictureListCheckBoxes(isThumbnailsSearch(storedSearchKind(m_.browsedStore)));
    m_.display.announceShownSearch();
}

void OpenedSearchHooks::endBrowsing()
{
    const bool wasBrowsing = m_.pages.showsOtherSearch();
    m_.pages.showOpenSearch();
    m_.browsedStore.closeSearchStore();
    if (!wasBrowsing)
        return;
    m_.display.showPictureListCheckBoxes(m_.run.pictureListCheckBoxes);
    m_.display.announceShownSearch();
}

QStringList OpenedSearchHooks::listedPictureFiles()
{
    QStringList files;
    if (!m_.store.isOpen())
        return files;
    for (const PictureWithPair &row : m_.store.picturesWithPairs())
        files.append(row.picture.filePath());
    return files;
}

void OpenedSearchHooks::clearPictureList()
{
    m_.display.clearPictureList();
}

void OpenedSearchHooks::clearPicture()
{
    m_.display.clearPictureViewer();
}

void OpenedSearchHooks::clearCounters()
{
    SearchCounts counts;
    counts.elapsedSeconds = m_.counters.values().elapsedSeconds;
    m_.counters.restore(counts);
}

void OpenedSearchHooks::refreshViewsAfterOpen()
{
    SearchRun &run = m_.run;
    m_.display.showSubstrings(run.extras.substringLines);
    run.pictureListCheckBoxes = isThumbnailsSearch(m_.state.searchMode);
    m_.display.showPictureListCheckBoxes(run.pictureListCheckBoxes);

    CommandStates commands = m_.display.commandStates();
    try {
        commands.getBigPicturesEnabled = m_.store.isOpen() && m_.store.recordCount(StoreTable::PicturePairs) > 0;
        commands.continueEnabled =
            m_.store.isOpen() && (m_.store.waitingPictureCount() > 0 || m_.store.waitingPageCount() > 0);
    } catch (const std::exception &error) {
        commands.getBigPicturesEnabled = false;
        commands.continueEnabled = false;
        qCWarning(lcSearch) << "what the opened search holds could not be read:" << error.what();
    }
    commands.favoritesAddEnabled = true;
    m_.display.setCommandStates(commands);

    m_.settingsStore.saveSearchParametersKeepingLogin(m_.parameters);
    m_.fetch.stopTicking();
}

void OpenedSearchHooks::setCaption(const QString &caption)
{
    m_.display.setCaption(caption);
}
