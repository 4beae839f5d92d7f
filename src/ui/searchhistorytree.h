#pragma once

#include <QByteArray>
#include <QStyleOptionViewItem>
#include <QString>
#include <QTreeView>

class QMimeData;
class QAbstractItemModel;
class SearchHistory;
class SearchHistoryIcons;
class SearchHistoryNode;

// The tree of the history window: the roots "My Search" and "Deleted" and
// the searches, with their icons. It shows the history's selected entry and
// reports what the user does to it as signals; what those do is decided by
// the window. Labels cannot be edited: a search's name is its store's name.
class SearchHistoryTree : public QTreeView
{
    Q_OBJECT

public:
    // A search dragged out of the tree.
    static inline const QString kSearchMimeType = QStringLiteral("application/x-lumora-search");
    // Rows dragged out of the picture list (payload: the picture id).
    static inline const QString kPictureRowsMimeType = QStringLiteral("application/x-lumora-picture-rows");

    // The history's item model is given apart: the tree shows it and
    // changes nothing of it.
    SearchHistoryTree(const SearchHistory &history, QAbstractItemModel *historyModel, QWidget *parent = nullptr);

    // The entry shown at a row of the view; null for none.
    SearchHistoryNode *nodeAt(const QModelIndex &viewIndex) const;
    QModelIndex viewIndexOf(const SearchHistoryNode *node) const;

    // What a drag of a search carries: it names this tree of this program,
    // so a search dragged from another running copy deletes nothing here.
    QMimeData *searchDragData(const SearchHistoryNode *node) const;
    // The search a drag of this tree carries; null for anything else, and
    // for a search removed since the drag began.
    SearchHistoryNode *draggedSearch(const QMimeData *data) const;

Q_SIGNALS:
    // The user selected an entry, or clicked the selected one again.
    void entryChosen(SearchHistoryNode *node);
    // A search of this tree was dropped on an entry (target null: on none).
    void searchDropped(SearchHistoryNode *dragged, SearchHistoryNode *target);
    // Picture list rows were dropped on "Deleted".
    void pictureRowsDroppedOnDeleted();
    // The Delete key, on any entry.
    void deletePressed();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void showSelectedNode(const SearchHistoryNode *node);
    bool dropWouldAct(const QMimeData *data, const QPoint &position) const;
    SearchHistoryNode *nodeAtPosition(const QPoint &position) const;
    void chooseIfMoved(const QModelIndex &before);
    void markDropTarget(bool on);

    const SearchHistory &m_history;
    SearchHistoryIcons *m_icons;
    QByteArray m_dragOrigin;
    // "Deleted" is marked while a drop there would act.
    bool m_dropTargetMarked = false;
};
