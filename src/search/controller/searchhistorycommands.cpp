#include "search/controller/searchhistorycommands.h"

#include "search/steps/crawlstate.h"
#include "history/searchhistory.h"
#include "search/controller/searchhistoryhooks.h"
#include "search/controller/searchpicturefiles.h"
#include "pictures/picturesroot.h"
#include "platform/userprompts.h"
#include "settings/settingsrecords.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <exception>

namespace {
// Closing or saving a store is a step on the way to something else the user
// asked for; a failure there is told with its cause and the way goes on.
template <typename Step>
void warnOnFailure(UserPrompts &prompts, const QString &doing, Step step)
{
    try {
        step();
    } catch (const std::exception &error) {
        prompts.warn(doing + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
}
} // namespace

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
{ }

void SearchHistoryCommands::selectAndOpen(SearchHistoryNode *node)
{
    m_history.setSelectedNode(node);
    openSearch(node);
}

void SearchHistoryCommands::openSearch(SearchHistoryNode *node)
{
    if (m_state.phase.running()) {
        browse(node);
        return;
    }
    m_selectionIsRoot = node && node->isRoot();
    if (node == m_history.currentSearchNode())
        return;
    if (m_history.currentSearchNode() && m_state.searchDataChanged) {
        warnOnFailure(m_prompts,
                      QStringLiteral("The search \"%1\" could not be saved").arg(m_history.currentSearchNode()->text()),
                      [this] { m_hooks.saveAndCloseCurrentStore(); });
        m_state.searchDataChanged = false;
    }
    if (!node || node->isRoot()) {
        setCommands(false, false, m_commands.historyIsDeleteContext);
        return;
    }
    const QString storePath = m_history.storePathOf(node);
    if (storePath.isEmpty()) {
        leaveUnopened();
        m_prompts.warn(QStringLiteral("Cannot open the search ") + node->text());
        return;
    }
    // Emptied before the store opens: the opened search's first page shows
    // its first picture, which a later clearing would take away again.
    m_hooks.clearPicture();
    try {
        m_hooks.openSearchStore(storePath);
    } catch (...) {
        // No store is open now; the entry that failed stays selected so that
        // it can be deleted.
        leaveUnopened();
        throw;
    }
    refreshAfterOpen();
    m_state.searchDataChanged = false;
    m_history.setCurrentSearchNode(node);
    setCommands(true, false, true);
}

void SearchHistoryCommands::browse(SearchHistoryNode *node)
{
    // A root shows nothing of its own: the pictures shown stay.
    if (!node || node->isRoot())
        return;
    m_selectionIsRoot = false;
    if (node == m_history.currentSearchNode()) {
        stopBrowsing();
        return;
    }
    if (node == m_browsedNode)
        return;
    const QString storePath = m_history.storePathOf(node);
    if (storePath.isEmpty()) {
        m_prompts.warn(QStringLiteral("Cannot open the search ") + node->text());
        return;
    }
    m_hooks.clearPicture();
    try {
        m_hooks.browseSearchStore(storePath);
    } catch (...) {
        // The running search is shown again rather than an empty list.
        stopBrowsing();
        throw;
    }
    m_browsedNode = node;
}

void SearchHistoryCommands::stopBrowsing()
{
    m_browsedNode = nullptr;
    m_hooks.endBrowsing();
}

void SearchHistoryCommands::runEnded()
{
    if (!m_browsedNode)
        return;
    // The end of the run, its status and counters are told of the run's
    // search: the list and the history's choice go back to it too.
    stopBrowsing();
    m_history.setSelectedNode(m_history.currentSearchNode());
}

void SearchHistoryCommands::refreshAfterOpen()
{
    m_hooks.refreshViewsAfterOpen();
    m_state.pageTitle = m_state.pageTitle.trimmed();
    m_hooks.setCaption(captionFor(m_state.pageTitle, m_state.siteFileName));
    m_state.phase.named();
}

void SearchHistoryCommands::clearSearchViews()
{
    m_hooks.clearPictureList();
    m_hooks.clearCounters();
    m_state.substringPhaseDone = false;
    refreshAfterOpen();
}

SearchDeletion SearchHistoryCommands::deleteCurrentSearch(DeletePath path)
{
    SearchDeletion done;
    if (m_state.phase.running()) {
        m_prompts.warn(path == DeletePath::Menu ? QStringLiteral("Cannot delete an item while downloading.")
                                                : QStringLiteral("Cannot delete a My Search item while downloading."));
        return done;
    }
    SearchHistoryNode *selected = m_history.selectedNode();
    if (!selected || selected->isRoot())
        return done;
    // Without a current search the selected entry is one whose store could
    // not be opened: it goes with its store file; its pictures are unknown.
    const bool opened = m_history.currentSearchNode() != nullptr;
    SearchHistoryNode *target = opened ? m_history.currentSearchNode() : selected;
    done.name = target->text();

    if (!opened) {
        done.pictures = SearchDeletion::Pictures::Unknown;
    } else if (!m_system.deleteIncludedPictures) {
        done.pictures = SearchDeletion::Pictures::Kept;
    } else {
        const SearchPictureFiles files =
            SearchPictureFiles::sort(m_hooks.listedPictureFiles(), m_parameters.picturesFolder);
        // Files on disk are what the user came for: they never go unasked,
        // and a No keeps the search too, so nothing is left half deleted.
        if (!files.removable.isEmpty()) {
            if (!m_prompts.confirm(deleteQuestion(done.name, files.removable.size(), files.folder())))
                return done;
            done.pictures = SearchDeletion::Pictures::Removed;
            done.pictureFolder = files.folder();
            done.removedPictures = trashPictureFiles(files);
        }
        if (!files.refused.isEmpty()) {
            m_prompts.warn(
                QStringLiteral("%1 picture file(s) outside the pictures folder %2 were not deleted, such as %3")
                    .arg(files.refused.size())
                    .arg(m_parameters.picturesFolder, files.refused.first()));
        }
    }

    // The open store is the target's: it goes with its log, unsynced.
    warnOnFailure(m_prompts, QStringLiteral("The search \"%1\" could not be closed cleanly").arg(done.name),
                  [this, opened] { opened ? m_hooks.discardCurrentStore() : m_hooks.closeCurrentStore(); });
    m_history.removeStoreFile(m_history.storePathOf(target));
    m_state.searchDataChanged = false;

    const int row = m_history.searchIndexOf(target);
    m_history.removeSearchNode(target);

    if (m_history.searchCount() > 0) {
        selectAndOpen(m_history.searchAt(qMin(row, m_history.searchCount() - 1)));
    } else {
        clearSearchViews();
        selectAndOpen(m_history.mySearchRoot());
    }
    // A crash later must not bring the deleted search back; a failed write
    // keeps HistoryChanged for the next try.
    m_history.saveSearchHistoryIfChanged();
    done.deleted = true;
    return done;
}

QString SearchHistoryCommands::deleteQuestion(const QString &name, qsizetype pictures, const QString &folder)
{
    return QStringLiteral("Delete the search \"%1\" and move its %2 in %3 to the trash?\n\n"
                          "No keeps the search and its pictures. To delete searches without their pictures, "
                          "turn off \"Delete All Included Pictures When Deleting My Search Items\" in Options.")
        .arg(name, pictureCountText(pictures), folder);
}

bool SearchHistoryCommands::isDeleteQuestion(const QString &text)
{
    return text.startsWith(QStringLiteral("Delete the search \""));
}

void SearchHistoryCommands::leaveUnopened()
{
    warnOnFailure(m_prompts, QStringLiteral("The search could not be closed cleanly"),
                  [this] { m_hooks.closeCurrentStore(); });
    m_history.setCurrentSearchNode(nullptr);
    m_state.searchDataChanged = false;
    setCommands(true, false, true);
}

qsizetype SearchHistoryCommands::trashPictureFiles(const SearchPictureFiles &files)
{
    const QString root = QDir::cleanPath(m_parameters.picturesFolder);
    const QString folder = files.folder();
    // A folder that holds this search's pictures and nothing else goes to
    // the trash as one, as the user would have moved it.
    if (isBelowPicturesRoot(root, folder)) {
        const QSet<QString> listed(files.removable.cbegin(), files.removable.cend());
        bool onlyThese = true;
        QDirIterator inside(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (onlyThese && inside.hasNext())
            onlyThese = listed.contains(QDir::cleanPath(inside.next()));
        if (onlyThese && QFile::moveToTrash(folder))
            return files.removable.size();
    }
    QStringList failed;
    QSet<QString> folders;
    for (const QString &file : files.removable) {
        if (QFile::moveToTrash(file))
            folders.insert(QFileInfo(file).absolutePath());
        else
            failed.append(file);
    }
    // A folder the pictures emptied would be left for the user to find.
    for (QString emptied : std::as_const(folders)) {
        while (isBelowPicturesRoot(root, emptied) && QDir().rmdir(emptied))
            emptied = QFileInfo(emptied).absolutePath();
    }
    if (!failed.isEmpty()) {
        m_prompts.warn(QStringLiteral("%1 picture file(s) could not be moved to the trash and were kept, such as %2")
                           .arg(failed.size())
                           .arg(failed.first()));
    }
    return files.removable.size() - failed.size();
}

void SearchHistoryCommands::dragEnded(SearchHistoryNode *dragged, SearchHistoryNode *target)
{
    if (!dragged || dragged->isRoot() || dragged != m_history.currentSearchNode())
        return;
    if (target != m_history.deletedRoot())
        return;
    deleteCurrentSearch(DeletePath::Drop);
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
    if (m_state.phase.running()) {
        m_prompts.warn(QStringLiteral("Cannot close the My Search window while downloading."));
        return false;
    }
    if (QString error; m_history.historyChanged() && !m_history.saveSearchHistory(&error))
        m_prompts.warn(error);
    return true;
}

QString SearchHistoryCommands::captionFor(const QString &title, const QString &siteFileName)
{
    // "Cats — Lumora", as desktop programs name their document; a site file
    // other than the usual one is named after the program.
    QString caption = QStringLiteral("Lumora");
    if (siteFileName != QLatin1String("default.sit"))
        caption += QStringLiteral(" (%1)").arg(siteFileName);
    return title.isEmpty() ? caption : title + QStringLiteral(" \u2014 ") + caption;
}

void SearchHistoryCommands::setCommands(bool deleteEnabled, bool selectEnabled, bool historyIsContext)
{
    m_commands.deleteEnabled = deleteEnabled;
    m_commands.selectEnabled = selectEnabled;
    m_commands.historyIsDeleteContext = historyIsContext;
    Q_EMIT commandStatesChanged(m_commands);
}
