/*
 * Opens, closes and deletes the searches listed in the search history, keeping the CrawlState
 * flags and the enabled commands in step with whichever store is open. Opening an entry first
 * saves and closes a changed current store through the hooks, then opens the entry's store,
 * refreshes views and caption, and only then makes the entry current. Deleting removes the current
 * entry's store file and node (or the selected entry's, when none opened), then opens a
 * neighbouring entry and saves the history. Each change of command state is announced through
 * commandStatesChanged.
 */
#include "search/searchhistorycommands.h"

#include "search/crawlstate.h"
#include "history/searchhistory.h"
#include "search/searchhistoryhooks.h"
#include "pictures/picturesroot.h"
#include "platform/userprompts.h"
#include "settings/settingsrecords.h"

#include <QFile>

SearchHistoryCommands::SearchHistoryCommands(SearchHistory &history, CrawlState &state,
                                             const SearchParameters &parameters, const SystemSettings &system,
                                             UserPrompts &prompts, SearchHistoryHooks &hooks, QObject *parent)
    : QObject(parent)
    , m_history(history)
    , m_state(state)
    , m_parameters(parameters)
    , m_system(system)
    , m_prompts(prompts)
    , m_hooks(hooks)
{
}

void SearchHistoryCommands::selectAndOpen(SearchHistoryNode *node)
{
    m_history.setSelectedNode(node);
    OpenSearch(node);
}

void SearchHistoryCommands::OpenSearch(SearchHistoryNode *node)
{
    // While a search runs, the open store stays as it is and nothing is switched.
    if (m_state.SearchRunning)
        return;
    // Set before the same-node check, so reselecting the current entry still records whether the
    // root is selected.
    m_selectionIsRoot = node && node->isRoot();
    if (node == m_history.currentSearchNode())
        return;
    if (m_history.currentSearchNode() && m_state.SearchDataChanged) {
        // A failed save or close is swallowed; the flag is cleared anyway so the switch can go on.
        try {
            m_hooks.saveAndCloseCurrentStore();
        } catch (...) {
        }
        m_state.SearchDataChanged = false;
    }
    // No node or a root opens nothing: delete is disabled, the context flag keeps its value and
    // the current search node is left unchanged.
    if (!node || node->isRoot()) {
        setCommands(false, false, m_commands.historyIsDeleteContext);
        return;
    }
    const QString storePath = m_history.storePathOf(node);
    // No store path for the entry: any open store is closed and no search is current before the
    // warning.
    if (storePath.isEmpty()) {
        leaveUnopened();
        m_prompts.warn(QStringLiteral("Cannot open the search ") + node->text());
        return;
    }
    try {
        m_hooks.openSearchStore(storePath);
    } catch (...) {
        // No store is open now; the entry that failed stays selected so that
        // it can be deleted.
        leaveUnopened();
        throw;
    }
    // The node becomes current only after its store opened, so a throw above never leaves a
    // half-opened entry current.
    RefreshAfterOpen();
    m_state.SearchDataChanged = false;
    m_hooks.clearPicture();
    m_history.setCurrentSearchNode(node);
    setCommands(true, false, true);
}

void SearchHistoryCommands::RefreshAfterOpen()
{
    m_hooks.refreshViewsAfterOpen();
    m_state.PageTitle = m_state.PageTitle.trimmed();
    m_hooks.setCaption(captionFor(m_state.PageTitle, m_state.SiteFileName));
    // An opened search already has its title, so none is read from its pages.
    m_state.TitleWanted = false;
}

void SearchHistoryCommands::ClearSearchViews()
{
    m_hooks.clearPictureList();
    m_hooks.clearCounters();
    m_state.SubstringPhaseDone = false;
    RefreshAfterOpen();
}

void SearchHistoryCommands::DeleteCurrentSearch(DeletePath path)
{
    if (m_state.SearchRunning) {
        m_prompts.warn(path == DeletePath::Menu ? QStringLiteral("Can not delete item when downloading!")
                                                : QStringLiteral("Can not delete my search item when downloading!"));
        return;
    }
    SearchHistoryNode *selected = m_history.selectedNode();
    if (!selected || selected->isRoot())
        return;
    // Without a current search the selected entry is one whose store could
    // not be opened: it goes with its store file; its pictures are unknown.
    const bool opened = m_history.currentSearchNode() != nullptr;
    // Without a current search no picture files are deleted, since the unopened store cannot list
    // them.
    SearchHistoryNode *target = opened ? m_history.currentSearchNode() : selected;

    if (opened && m_system.isdeletepic)
        deletePictureFiles();

    try {
        m_hooks.closeCurrentStore();
    } catch (...) {
    }
    // The store path is read while the node still exists; removing the node first would lose it.
    m_history.removeStoreFile(m_history.storePathOf(target));
    m_state.SearchDataChanged = false;

    // The row is taken before removal so the same row opens next: with 3 searches, deleting row 2
    // gives qMin(2, 1) = 1, the new last; deleting row 0 gives 0, the former second.
    const int row = m_history.searchIndexOf(target);
    m_history.removeSearchNode(target);

    if (m_history.searchCount() > 0) {
        selectAndOpen(m_history.searchAt(qMin(row, m_history.searchCount() - 1)));
    } else {
        // The last search is gone: views and counters are emptied and the root is selected, which
        // disables delete.
        ClearSearchViews();
        selectAndOpen(m_history.mySearchRoot());
    }
    // A crash later must not bring the deleted search back; a failed write
    // keeps HistoryChanged for the next try.
    m_history.SaveSearchHistoryIfChanged();
}

void SearchHistoryCommands::leaveUnopened()
{
    try {
        m_hooks.closeCurrentStore();
    } catch (...) {
    }
    m_history.setCurrentSearchNode(nullptr);
    m_state.SearchDataChanged = false;
    setCommands(true, false, true);
}

void SearchHistoryCommands::deletePictureFiles()
{
    QStringList refused;
    const QStringList files = m_hooks.listedPictureFiles();
    for (const QString &file : files) {
        // A folder read from a store could name any place; only files in
        // the pictures folder are ours to delete.
        if (!IsBelowPicturesRoot(m_parameters.root_directory, file)) {
            refused.append(file);
            continue;
        }
        QFile::remove(file);
    }
    if (!refused.isEmpty()) {
        // Names how many were kept and the first of them, e.g. "2 picture file(s) outside the
        // pictures folder D:/pics were not deleted, such as C:/x.jpg".
        m_prompts.warn(QStringLiteral("%1 picture file(s) outside the pictures folder %2 were not deleted, such as %3")
                           .arg(refused.size())
                           .arg(m_parameters.root_directory, refused.first()));
    }
}

void SearchHistoryCommands::dragEnded(SearchHistoryNode *dragged, SearchHistoryNode *target)
{
    // Only the current search, dropped on the deleted root, is deleted; any other drag does
    // nothing.
    if (!dragged || dragged->isRoot() || dragged != m_history.currentSearchNode())
        return;
    if (target != m_history.deletedRoot())
        return;
    DeleteCurrentSearch(DeletePath::Drop);
}

void SearchHistoryCommands::windowActivated()
{
    setCommands(true, false, true);
}

void SearchHistoryCommands::windowDeactivated()
{
    setCommands(false, false, false);
}

bool SearchHistoryCommands::windowCloseRequested()
{
    if (m_state.SearchRunning) {
        m_prompts.warn(QStringLiteral("Can not close my search window when downloading!"));
        return false;
    }
    // The error text is filled by SaveSearchHistory; after the warning the window still closes.
    if (QString error; m_history.historyChanged() && !m_history.SaveSearchHistory(&error))
        m_prompts.warn(error);
    return true;
}

QString SearchHistoryCommands::captionFor(const QString &title, const QString &siteFileName)
{
    // Title "Cats" and site "a.com" give "Cats--Lumora-a.com"; an empty title gives
    // "NoneTitle--Lumora-a.com".
    if (title.isEmpty())
        return QStringLiteral("NoneTitle--Lumora-") + siteFileName;
    return title + QStringLiteral("--Lumora-") + siteFileName;
}

void SearchHistoryCommands::setCommands(bool deleteEnabled, bool selectEnabled, bool historyIsContext)
{
    m_commands.deleteEnabled = deleteEnabled;
    m_commands.selectEnabled = selectEnabled;
    m_commands.historyIsDeleteContext = historyIsContext;
    // Emitted on every call, even when no state changed.
    Q_EMIT commandStatesChanged(m_commands);
}
