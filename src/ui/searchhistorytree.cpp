/*
 * Shows the history model through the icon proxy and keeps the view's selection on the history's
 * selected entry, without reporting that as a choice. The mouse and key handlers compare the
 * current row before and after the base handling and report a moved row, or a click on the
 * selected search, as entryChosen. A dragged search carries an origin string naming this process
 * and history plus the search's name, looked up again on drop; only the "Deleted" root takes
 * drops, and what a drop does is queued until the drag has ended.
 */
#include "ui/searchhistorytree.h"

#include "history/searchhistory.h"
#include "ui/searchhistoryicons.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>

SearchHistoryTree::SearchHistoryTree(const SearchHistory &history, QAbstractItemModel *historyModel, QWidget *parent)
    : QTreeView(parent)
    , m_history(history)
    , m_icons(new SearchHistoryIcons(this))
    , m_dragOrigin(QByteArray::number(QCoreApplication::applicationPid()) + ':'
                   + QByteArray::number(quintptr(&history), 16))
{
    setObjectName(QStringLiteral("TreeView1"));
    m_icons->setSourceModel(historyModel);
    setModel(m_icons);
    setHeaderHidden(true);
    // Names of one site often share their start: the end tells them apart.
    setTextElideMode(Qt::ElideMiddle);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // No built-in indicator: markDropTarget and drawRow tint the "Deleted" row instead.
    setDropIndicatorShown(false);
    expandAll();

    connect(&history, &SearchHistory::selectedNodeChanged, this, &SearchHistoryTree::showSelectedNode);
    // Removing a row moves the view's current row to a neighbour by itself;
    // the history says which entry is selected after it.
    connect(m_icons, &QAbstractItemModel::rowsRemoved, this, [this] { showSelectedNode(m_history.selectedNode()); });
    connect(m_icons, &QAbstractItemModel::modelReset, this, [this] {
        // A reset collapses the tree and drops its selection, so both are restored.
        expandAll();
        showSelectedNode(m_history.selectedNode());
    });
    connect(&history, &SearchHistory::searchAdded, this, [this](SearchHistoryNode *node) {
        const QModelIndex at = viewIndexOf(node);
        // The parent is expanded so a search added under a collapsed root is visible when scrolled
        // to.
        expand(at.parent());
        scrollTo(at);
    });
    showSelectedNode(history.selectedNode());
}

SearchHistoryNode *SearchHistoryTree::nodeAt(const QModelIndex &viewIndex) const
{
    return m_history.nodeAt(m_icons->mapToSource(viewIndex));
}

QModelIndex SearchHistoryTree::viewIndexOf(const SearchHistoryNode *node) const
{
    return m_icons->mapFromSource(m_history.indexOfNode(node));
}

void SearchHistoryTree::showSelectedNode(const SearchHistoryNode *node)
{
    const QModelIndex at = viewIndexOf(node);
    // A null node or one the history no longer indexes clears the selection. Setting the current
    // index here emits no entryChosen: only the mouse and key handlers do.
    if (!at.isValid()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    scrollTo(at);
}

void SearchHistoryTree::chooseIfMoved(const QModelIndex &before)
{
    const QModelIndex now = currentIndex();
    // No current row, or the same one, reports nothing.
    if (now.isValid() && now != before)
        Q_EMIT entryChosen(nodeAt(now));
}

void SearchHistoryTree::mousePressEvent(QMouseEvent *event)
{
    // Taken before the base handler moves the current row; persistent so it still points at the
    // same entry if rows change meanwhile.
    const QPersistentModelIndex before = currentIndex();
    const bool onSelected =
        before.isValid() && indexAt(event->position().toPoint()) == before && selectionModel()->isSelected(before);
    QTreeView::mousePressEvent(event);
    // A click on the selected search opens it too: one chosen while another
    // search ran was not opened then.
    const SearchHistoryNode *node = nodeAt(before);
    // A click on the selected row that leaves it current reports it again, unless it is a root;
    // any other click reports only a moved current row.
    if (onSelected && currentIndex() == before && node && !node->isRoot())
        Q_EMIT entryChosen(nodeAt(before));
    else
        chooseIfMoved(before);
}

void SearchHistoryTree::keyPressEvent(QKeyEvent *event)
{
    // Delete with no modifiers never reaches the base view; with modifiers it goes on as usual.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        Q_EMIT deletePressed();
        return;
    }
    const QPersistentModelIndex before = currentIndex();
    QTreeView::keyPressEvent(event);
    chooseIfMoved(before);
}

QMimeData *SearchHistoryTree::searchDragData(const SearchHistoryNode *node) const
{
    auto *data = new QMimeData;
    // The payload is the origin, a newline and the name in UTF-8; a null node carries an empty
    // name.
    data->setData(kSearchMimeType, m_dragOrigin + '\n' + (node ? node->text().toUtf8() : QByteArray()));
    return data;
}

SearchHistoryNode *SearchHistoryTree::draggedSearch(const QMimeData *data) const
{
    if (!data || !data->hasFormat(kSearchMimeType))
        return nullptr;
    const QByteArray payload = data->data(kSearchMimeType);
    // Split at the first newline, so a name with newlines of its own is kept whole.
    const qsizetype end = payload.indexOf('\n');
    if (end < 0 || payload.left(end) != m_dragOrigin)
        return nullptr;
    const QString name = QString::fromUtf8(payload.mid(end + 1));
    // The name is looked up among the current searches and the first match wins; a search removed
    // since the drag began gives null.
    for (int i = 0; i < m_history.searchCount(); ++i) {
        if (m_history.searchAt(i)->text() == name)
            return m_history.searchAt(i);
    }
    return nullptr;
}

void SearchHistoryTree::startDrag(Qt::DropActions supportedActions)
{
    // Searches only ever move, whatever the view offers.
    Q_UNUSED(supportedActions);
    const QModelIndex at = currentIndex();
    const SearchHistoryNode *node = nodeAt(at);
    // Roots are not dragged.
    if (!node || node->isRoot())
        return;
    // Parented to the tree; the drag machinery deletes it when it is over.
    auto *drag = new QDrag(this);
    drag->setMimeData(searchDragData(node));
    // A search without an icon gives a null pixmap.
    drag->setPixmap(at.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16));
    drag->exec(Qt::MoveAction);
}

SearchHistoryNode *SearchHistoryTree::nodeAtPosition(const QPoint &position) const
{
    return nodeAt(indexAt(position));
}

bool SearchHistoryTree::dropWouldAct(const QMimeData *data, const QPoint &position) const
{
    // Only "Deleted" takes a drop: the cursor says so everywhere else.
    if (nodeAtPosition(position) != m_history.deletedRoot())
        return false;
    // Over "Deleted", picture rows always act; a search acts only if it is one of this tree's
    // current searches.
    return data->hasFormat(kPictureRowsMimeType) || draggedSearch(data) != nullptr;
}

void SearchHistoryTree::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Entry ignores the position so dragMoveEvent keeps being called; whether the drop would act
    // is decided there, row by row.
    if (data->hasFormat(kPictureRowsMimeType) || draggedSearch(data))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SearchHistoryTree::dragMoveEvent(QDragMoveEvent *event)
{
    const bool acts = dropWouldAct(event->mimeData(), event->position().toPoint());
    // The mark follows the same answer as the cursor.
    markDropTarget(acts);
    if (acts) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void SearchHistoryTree::dragLeaveEvent(QDragLeaveEvent *event)
{
    markDropTarget(false);
    QTreeView::dragLeaveEvent(event);
}

void SearchHistoryTree::markDropTarget(bool on)
{
    // Repaints only on a change, and then just the full width of the "Deleted" row.
    if (m_dropTargetMarked == on)
        return;
    m_dropTargetMarked = on;
    QRect row = visualRect(viewIndexOf(m_history.deletedRoot()));
    row.setLeft(0);
    row.setRight(viewport()->width());
    viewport()->update(row);
}

void SearchHistoryTree::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (m_dropTargetMarked && nodeAt(index) == m_history.deletedRoot()) {
        QColor mark = palette().color(QPalette::Highlight);
        // A translucent highlight painted under the normal row, so the text stays readable.
        mark.setAlpha(70);
        painter->fillRect(option.rect, mark);
    }
    QTreeView::drawRow(painter, option, index);
}

void SearchHistoryTree::dropEvent(QDropEvent *event)
{
    markDropTarget(false);
    const QMimeData *data = event->mimeData();
    SearchHistoryNode *target = nodeAtPosition(event->position().toPoint());
    // Persistent indexes let the queued call see whether the entries still exist when it runs.
    const QPersistentModelIndex targetAt = m_history.indexOfNode(target);
    // What a drop does may ask or warn: it runs once the drag is over, not
    // inside the drag's own event loop.
    if (SearchHistoryNode *dragged = draggedSearch(data)) {
        const QPersistentModelIndex draggedAt = m_history.indexOfNode(dragged);
        event->setDropAction(Qt::MoveAction);
        // Accepted only over "Deleted", yet the search is still reported with whatever target lies
        // under the drop, or null; the receiver decides.
        event->setAccepted(target == m_history.deletedRoot());
        QMetaObject::invokeMethod(
            this,
            [this, draggedAt, targetAt] {
                // A search removed before the queued call runs is not reported.
                if (SearchHistoryNode *search = m_history.nodeAt(draggedAt))
                    Q_EMIT searchDropped(search, m_history.nodeAt(targetAt));
            },
            Qt::QueuedConnection);
        return;
    }
    // Picture rows act only on "Deleted"; anything else is ignored.
    if (data->hasFormat(kPictureRowsMimeType) && target == m_history.deletedRoot()) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        QMetaObject::invokeMethod(this, &SearchHistoryTree::pictureRowsDroppedOnDeleted, Qt::QueuedConnection);
        return;
    }
    event->ignore();
}
