#pragma once

#include "html/substrings.h"
#include "search/steps/addressendreport.h"
#include "search/controller/commandstates.h"
#include "search/controller/historycommandrecords.h"
#include "search/controller/pagescanrecords.h"
#include "search/views/picturepaging.h"
#include "search/steps/slotgaugestate.h"
#include "search/views/storedsearchrows.h"
#include "search/controller/workspace.h"
#include "settings/settingsrecords.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ControllerCore;
class OpenSearchView;
class PicturePageModel;
class QAbstractItemModel;
class FileSaver;
class Registry;
class SearchHistory;
class SearchHistoryNode;
class SecretStore;
class UrlHistory;
class UserPrompts;
struct CrawlState;
struct PictureRecord;
struct SearchCounts;
struct SearchExtras;
struct SearchSummary;

// The front object of a search for the windows and the command line: its
// commands, the signals the windows draw, and read-only views of the state.
// The work is done by one small class per step, held and wired by its
// inside (ControllerCore); each step gets only the objects it uses.
class Controller : public QObject
{
    Q_OBJECT

public:
    Controller(Registry &registry, SecretStore &secrets, UserPrompts &prompts, QObject *parent = nullptr);
    ~Controller() override;

    // The start-up steps that need no window: workspace folders (throws
    // WorkspaceError), settings, histories, crawl state, idle status.
    void startUp(const QString &baseFolder, const std::function<void(const QString &)> &onFolderCreated = {});
    // The start-up of a command that only lists or ticks the stored
    // searches: the workspace, the system settings and the search history.
    // The search parameters, and with them the keyring, stay untouched.
    void startUpForStoredSearches(const QString &baseFolder);

    // The commands. Errors they do not handle themselves reach the user as
    // a warning, and the search history is written whenever it changed.
    void getAnyPictures();
    void getThumbnails();
    void getBigPictures();
    void continueSearch();
    void stopSearch();
    // Stop from the keyboard: asks first.
    void stopSearchWhenConfirmed();
    // The main window asks to close; true when it may.
    bool formClose(const std::function<void()> &recordWindowPlaces = {});
    // The Options dialog shown before a download when "isshowoption" is on;
    // false cancels the download. Without a dialog the answer is yes.
    void setOptionsBeforeSearch(std::function<bool()> dialog);

    // The text of the URL box, which the start commands read.
    void setUrlText(const QString &text);
    // The search parameters a front end changed (options of one run), and
    // writing them to the settings.
    void setSearchParameters(const SearchParameters &parameters);
    void saveSearchParameters();
    void setDeletePicturesWithSearch(bool on);
    // The system settings a window changed (its tool windows' places); they
    // are written at exit. The URL and search history maxima hold at once:
    // the oldest entries beyond them go (a search's store file stays).
    void setSystemSettings(const SystemSettings &settings);
    void saveSystemSettings();
    // The view flags the window's View menu turns: whether the slot gauges
    // are driven, and whether each new picture becomes the selected one.
    void setShowSlotProgress(bool on);
    void setTrackLatest(bool on);
    // How long an address that met a passing fault rests before its second
    // try; the rest before the third is three times as long.
    void setRetryWait(int seconds);
    // The substrings (kept with each search): the editor's lines, where a
    // last empty line does not count; a text dropped on the URL bar or the
    // basket (false for an empty one, which changes nothing); none. Each
    // reports substringsChanged.
    void setSubstrings(const QStringList &editorLines);
    void setSubstrings(const Substrings &substrings);
    bool setDroppedSubstrings(const QString &droppedText);
    void clearSubstrings();
    // The history window's and the command line's commands. Each tells its
    // errors as a warning and writes his.dat when it changed.
    // Selects an entry of the history and opens its search unless a search
    // runs; an entry whose store cannot be opened stays selected, so that it
    // can be deleted.
    void openSearch(SearchHistoryNode *node);
    // Deletes the current search (or the selected entry whose store could
    // not be opened); whether its picture files go too is the prompts'
    // answer. What it did, for a report.
    SearchDeletion deleteCurrentSearch();
    // A search of the tree was dragged onto an entry (null: onto no entry).
    void dropSearch(SearchHistoryNode *dragged, SearchHistoryNode *target);
    void historyWindowActivated();
    void historyWindowDeactivated();
    // False, after a warning, while a search runs.
    bool historyWindowMayClose();
    const HistoryCommandStates &historyCommandStates() const;
    // The picture list's and the grid's commands on the open search's
    // pictures, by row of the page shown.
    void showPicturePage(PageCommand step);
    // False, and nothing changes, for a number outside 1 to the last page.
    bool showPicturePageNumber(qint64 page);
    // Narrows the pages to the pictures of the whole search whose file name
    // or address holds the text, in any letter case; an empty text shows
    // them all again.
    void filterPictures(const QString &text);
    // The icons of the rows of each picture type, in the order of
    // kPictureTypes; the window gives them.
    void setPictureTypeDecorations(const QList<QVariant> &decorations);
    // Sorts by a column (again: the other way); the column the arrow marks.
    int sortPicturesByColumn(int column);
    void setPictureChecked(int row, bool checked);
    void togglePictureChecked(int row);
    void setAllPicturesChecked(bool checked);
    // Ticks or unticks every picture of the row's web folder.
    void setPicturesCheckedInFolder(int row, bool checked);
    // False when the picture was not deleted.
    // Deleted pictures go to the desktop's trash: the name of the last one
    // while it can be brought back (empty: none), and bringing it back.
    bool deletePicture(int row);
    QString undoableDeletion() const;
    bool undoDelete();
    // Puts the failed addresses back to waiting; how many.
    int retryFailures();
    // Writes the URL and site histories on the saver's thread from now on
    // (the settings file's Registry is given the saver by its owner); a
    // failed save is told through the prompts. The saver outlives this.
    // his.dat is not among them: it is on disk when the command that
    // changed it ends, so a search killed a moment after it was named can
    // be continued.
    void saveFilesWith(FileSaver &saver);
    // Writes his.dat when it changed; false when it could not, with the file
    // and the reason in error. With a saver, waits until every queued save
    // is on disk, and error gets every save that failed.
    bool saveSearchHistory(QString *error = nullptr);
    void closeSearchStore();
    // Takes the search lock of the workspace for this program, catching the
    // history up with his.dat another program wrote; false when another
    // program runs a search or the lock file cannot be made
    // (searchLockFailure says which).
    bool takeSearchLock();
    QString searchLockFailure() const;
    // The desktop's wallpaper values: the wallpaper file's path and its style
    // ("0" centred, "1" tiled, "2" scaled; both empty when cleared). Throws
    // RegistryError when the settings file cannot be written.
    static inline const QString kWallpaperKey = QStringLiteral("\\Control Panel\\desktop");
    void recordWallpaper(const QString &filePath, const QByteArray &style);
    // The command line's commands on a search of the history by its name,
    // read from and written to its own store beside the open search; each
    // false, with a one-line reason in error, when there is no such search,
    // its store cannot be opened or the work fails. Ticking is refused by
    // the caller while another program's search runs (takeSearchLock).
    bool storedPictures(const QString &searchName, QList<StoredPictureRow> &rows, QString &error) const;
    bool storedFailures(const QString &searchName, QList<StoredFailureRow> &rows, QString &error) const;
    bool tickStoredPictures(const QString &searchName, const TickRequest &request, TickOutcome &outcome,
                            QString &error);
    // The command line's dry run of the page scan on a saved page, with the
    // stored search settings where the request gives none. It needs no
    // start-up and opens no workspace, history or store; the settings file
    // and the keyring stay as they are. Links are resolved against the
    // page's address, which must be an absolute web address.
    static bool isScannablePageAddress(const QByteArray &pageUrl);
    // Why pages' scripts cannot be run here (no browser engine, no page
    // renderer beside the program); empty when they can.
    static QString scriptsUnavailableReason();
    static PageScanResult scanPage(const PageScanRequest &request);

    // What the favourites and the companion programs read and ask: the
    // start address of the current search, its name (a favourite added for
    // it names it), the close that skips the exit question, and the
    // companion settings.
    QByteArray startAddress() const;
    // The URL box's text the open search was started with.
    QString openedSearchAddress() const;
    // A favourite was saved for the current search under this name: the
    // search is called by it from now on.
    void nameSearchAsFavourite(const QString &name);
    // A companion program has taken over: closeWindow closes the window
    // without the exit question; when the exit rules keep it open, the next
    // close asks again. What closeWindow answered.
    bool closeForCompanionProgram(const std::function<bool()> &closeWindow);
    QString readCompanionPath();
    QString readMakerHost();

    // The questions a command line answers from its options: whether an
    // older search with pictures may go from a full history, and whether a
    // deleted search takes its picture files along.
    static bool isRemoveOldestSearchQuestion(const QString &text);
    static bool isDeleteSearchQuestion(const QString &text);

    // How long a running search's store writes gather before one commit.
    static constexpr int kGroupCommitMs = 20;
    // How many requests may run at once: the slot gauges there are.
    static constexpr int kMaxSlots = 8;

    // Read-only views.
    const CrawlState &state() const;
    // What the front ends read of the crawl state: whether a search runs,
    // the two view flags, and the current search's name.
    bool searchRunning() const;
    bool trackLatest() const;
    bool showsSlotProgress() const;
    QString pageTitle() const;
    const SearchCounts &counts() const;
    const SearchParameters &searchParameters() const;
    const SystemSettings &systemSettings() const;
    const Workspace &workspace() const;
    QString workspaceFolder() const;
    const SearchHistory &searchHistory() const;
    // The history as an item model for the tree view; the view changes
    // nothing through it: the user's choices come back as commands.
    QAbstractItemModel *historyItemModel();
    const UrlHistory &urlHistory() const;
    const SearchExtras &searchExtras() const;
    // The phrase the substrings give, and whether substrings are set; the
    // indicators show the on face while the text is not empty.
    QString substringText() const;
    // The substrings' lines as the editor shows them.
    QStringList substringLines() const;
    bool substringsFlag() const;
    const OpenSearchView &openSearchView() const;
    // The search the pictures pages show: the open one, or another looked
    // at while the open one runs (shownSearchChanged tells of each switch).
    // The failed addresses, order and ticks the windows show are its own.
    const OpenSearchView &shownSearchView() const;
    // The page of pictures the list and the grid show, and the same as an
    // item model for their views; a tick set in a view comes back as
    // setPictureChecked.
    const PicturePageModel &picturePages() const;
    QAbstractItemModel *pictureItemModel();
    int pictureSortArrowColumn() const;
    bool pictureSortDescending() const;
    int runningRequests() const;
    // Addresses resting after a passing fault: the search waits for them.
    int restingAddresses() const;
    // A host's delay, robots.txt or rest holds waiting addresses back for now.
    bool waitingForAHost() const;
    bool slotBusy(int slotNumber) const;
    const SlotGaugeState &slotGauge(int slotNumber) const;
    int picturesInIntake() const;
    // Why the last run ended before it could begin (its start page could not
    // be fetched); empty when it did not.
    const QString &runFailure() const;
    // Why the last run stopped on a fault (a full disk), if it did; its
    // search stays to continue.
    const QString &runFault() const;

    int statusIcon() const;
    QString statusText() const;
    // The main window's caption between searches, and with a search.
    QString idleCaption() const;
    QString searchCaption() const;
    QString caption() const;
    // Panel 1: pages:pictures->saved:failed.
    QString countersText() const;
    // What the last run did: its counts, what its filters kept out and
    // where its pictures went; the status text says it when a run ends.
    SearchSummary summary() const;
    // Those of the search shown (see shownSearchView).
    const CommandStates &commandStates() const;
    // Every search of the history with what its store holds, in the
    // history's order.
    QList<StoredSearchListing> storedSearchListings() const;

Q_SIGNALS:
    void statusChanged(int icon, const QString &text);
    void captionChanged(const QString &caption);
    void countersChanged(const QString &text);
    // Status bar panels 10 (speed) and 11 (times), and the slot gauges.
    void speedChanged(const QString &text);
    void timesChanged(const QString &text);
    void slotGaugeChanged(int slotNumber, const SlotGaugeState &gauge);
    void commandStatesChanged(const CommandStates &states);
    // The Delete, Select and Unselect commands as the history window sets them.
    void historyCommandStatesChanged(const HistoryCommandStates &states);
    // The views: the picture viewer, the gallery and the picture list.
    void pictureViewerCleared();
    void galleryCleared();
    void pictureListCleared();
    void pictureListCheckBoxesChanged(bool shown);
    void substringsChanged(const QStringList &lines);
    // A picture was saved and recorded.
    void pictureSaved(const PictureRecord &record);
    // An address of the running search ended: saved, a duplicate, refused,
    // failed or skipped (what the command line's JSON lines list).
    void addressEnded(const AddressEndReport &report);
    // A search was opened from the history; its pictures can be shown.
    void searchOpened();
    // The pages began showing another search than the open one, looked at
    // while the open one runs, or the open one again. The command states
    // were told first: Continue and big pictures wait for the run's end.
    void shownSearchChanged();
    // A run ended; stopped tells a stop from a finish.
    void searchFinished(bool stopped);

private:
    friend struct ControllerTestAccess;

    std::unique_ptr<ControllerCore> m_core;
};
