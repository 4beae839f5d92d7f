#pragma once

#include "search/controller/historycommandrecords.h"

#include <QObject>
#include <QString>

class SearchHistory;
class SearchHistoryHooks;
class SearchHistoryNode;
class UserPrompts;
struct SearchPictureFiles;
struct CrawlState;
struct SearchParameters;
struct SystemSettings;

// Opening and deleting searches of the history. The store and the windows
// are reached through SearchHistoryHooks; questions through UserPrompts.
class SearchHistoryCommands : public QObject
{
    Q_OBJECT

public:
    enum class DeletePath
    {
        Menu,
        Drop
    };

    SearchHistoryCommands(SearchHistory &history, CrawlState &state, const SearchParameters &parameters,
                          const SystemSettings &system, UserPrompts &prompts, SearchHistoryHooks &hooks,
                          QObject *parent = nullptr);

    // The user selected an entry: select it and open it.
    void selectAndOpen(SearchHistoryNode *node);
    // The selection-change behaviour: opens the node's search unless it is
    // already the current one, or it is a root. While a search runs it is
    // only looked at (browse): the running search stays the open one.
    void openSearch(SearchHistoryNode *node);
    // The search looked at while another runs; null while the pages show
    // the open search.
    SearchHistoryNode *browsedNode() const { return m_browsedNode; }
    // The run is over: the list and the history's choice go back from a
    // search looked at to the run's, which the end of the run tells about.
    void runEnded();
    // Deletes the current search for good, or the selected entry whose store
    // could not be opened. When picture files would go with it, the user is
    // asked first: Yes deletes the search and the files, No neither.
    SearchDeletion deleteCurrentSearch(DeletePath path = DeletePath::Menu);
    static QString deleteQuestion(const QString &name, qsizetype pictures, const QString &folder);
    static bool isDeleteQuestion(const QString &text);
    void refreshAfterOpen();
    void clearSearchViews();

    // Whether the last selected entry was a root (a drag from it does nothing).
    bool selectionIsRoot() const { return m_selectionIsRoot; }
    // A drag ended: a drag of the current search onto "Deleted" deletes it.
    void dragEnded(SearchHistoryNode *dragged, SearchHistoryNode *target);

    // Window events.
    void windowActivated();
    void windowDeactivated();
    // False (with a warning) while a search runs; otherwise saves his.dat
    // when it changed and allows the close.
    bool windowCloseRequested();

    const HistoryCommandStates &commandStates() const { return m_commands; }
    static QString captionFor(const QString &title, const QString &siteFileName);

Q_SIGNALS:
    void commandStatesChanged(const HistoryCommandStates &states);

private:
    void setCommands(bool deleteEnabled, bool selectEnabled, bool historyIsContext);
    void leaveUnopened();
    void browse(SearchHistoryNode *node);
    void stopBrowsing();
    // Moves the pictures to the desktop's trash, their folder as one when
    // it holds nothing else, and removes the folders left empty; how many
    // went.
    qsizetype trashPictureFiles(const SearchPictureFiles &files);

    SearchHistory &m_history;
    CrawlState &m_state;
    const SearchParameters &m_parameters;
    const SystemSettings &m_system;
    UserPrompts &m_prompts;
    SearchHistoryHooks &m_hooks;
    HistoryCommandStates m_commands;
    bool m_selectionIsRoot = false;
    SearchHistoryNode *m_browsedNode = nullptr;
};
