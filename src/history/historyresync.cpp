/*
 * Reloads the search tree from his.dat when the file's lines differ from the ones the tree would
 * write, then restores the current search and the selection by name.
 */
#include "history/historyresync.h"

#include "history/crlftextfile.h"
#include "history/searchhistory.h"

#include <QFile>

namespace {
SearchHistoryNode *searchNamed(const SearchHistory &history, const QString &name)
{
    for (int i = 0; i < history.searchCount(); ++i) {
        if (history.searchAt(i)->text() == name)
            return history.searchAt(i);
    }
    return nullptr;
}

// The file's lines as the tree would write them.
QList<QByteArray> linesOfTree(const SearchHistory &history)
{
    QList<QByteArray> lines;
    for (int i = 0; i < history.searchCount(); ++i) {
        lines.append(QByteArray::number(history.searchAt(i)->imageIndex()));
        lines.append(history.searchAt(i)->text().toUtf8());
    }
    return lines;
}
} // namespace

void resyncSearchHistory(SearchHistory &history)
{
    if (history.historyChanged())
        return;
    QFile file(history.filePath());
    QList<QByteArray> onDisk;
    if (file.open(QIODevice::ReadOnly))
        onDisk = splitTextLines(file.readAll());
    // A file ending in CR LF can split with an empty last line, which the tree's lines never have.
    while (!onDisk.isEmpty() && onDisk.last().isEmpty())
        onDisk.removeLast();
    // A missing or unreadable file reads as no lines, which equals an empty tree.
    if (onDisk == linesOfTree(history))
        return;

    const SearchHistoryNode *selected = history.selectedNode();
    const bool rootSelected = selected && selected->isRoot();
    // The roots outlive loadSearchHistory, so a selected root is kept by pointer; a selected
    // search is freed by the reload.
    const SearchHistoryNode *root = selected;
    const QString selectedName = selected && !rootSelected ? selected->text() : QString();
    const QString currentName = history.currentSearchNode() ? history.currentSearchNode()->text() : QString();
    history.loadSearchHistory();
    // A name gone from the file gives null, clearing the current search or selection; with
    // duplicate names the first wins.
    if (!currentName.isEmpty())
        history.setCurrentSearchNode(searchNamed(history, currentName));
    if (rootSelected)
        history.setSelectedNode(const_cast<SearchHistoryNode *>(root));
    else if (!selectedName.isEmpty())
        history.setSelectedNode(searchNamed(history, selectedName));
}
