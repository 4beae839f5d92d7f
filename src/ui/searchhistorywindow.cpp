/*
 * Hosts the history tree in a dock widget and hands its signals to the controller, except the
 * picture-row drop, which it re-emits. Focus changes anywhere in the application are followed so
 * the controller is told when the keyboard focus enters or leaves this window. Closing asks the
 * controller first; the window is deleted once closed.
 */
#include "ui/searchhistorywindow.h"

#include "search/controller/controller.h"
#include "history/searchhistory.h"
#include "ui/searchhistorytree.h"

#include <QApplication>
#include <QCloseEvent>

SearchHistoryWindow::SearchHistoryWindow(Controller &controller, QWidget *parent)
    : QDockWidget(QStringLiteral("My Search History"), parent)
    , m_controller(controller)
    , m_historyTree(new SearchHistoryTree(controller.searchHistory(), controller.historyItemModel(), this))
{
    setObjectName(QStringLiteral("TTreeform"));
    setProperty("helpPage", QStringLiteral("history.html"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_historyTree);

    connect(m_historyTree, &SearchHistoryTree::entryChosen, this,
            [this](SearchHistoryNode *node) { m_controller.openSearch(node); });
    connect(m_historyTree, &SearchHistoryTree::deletePressed, this, &SearchHistoryWindow::deleteCurrentSearch);
    connect(
        m_historyTree, &SearchHistoryTree::searchDropped, this,
        [this](SearchHistoryNode *dragged, SearchHistoryNode *target) { m_controller.dropSearch(dragged, target); });
    connect(m_historyTree, &SearchHistoryTree::pictureRowsDroppedOnDeleted, this,
            &SearchHistoryWindow::pictureRowsDroppedOnDeleted);
    // A docked window is never the active window itself: it is active while
    // the keyboard focus is inside it.
    connect(qApp, &QApplication::focusChanged, this, &SearchHistoryWindow::followFocus);
}

void SearchHistoryWindow::followFocus(QWidget *old, QWidget *now)
{
    // Focus leaving the program (now null) is no move inside it: the
    // commands stay as they were until it comes back.
    if (!now)
        return;
    // Focus moving from a widget outside the window into the tree reports activation; moving
    // between two widgets inside it reports nothing.
    const bool wasInside = old && (old == this || isAncestorOf(old));
    const bool isInside = now == this || isAncestorOf(now);
    if (isInside && !wasInside)
        m_controller.historyWindowActivated();
    else if (wasInside && !isInside)
        m_controller.historyWindowDeactivated();
}

void SearchHistoryWindow::deleteCurrentSearch()
{
    m_controller.deleteCurrentSearch();
}

void SearchHistoryWindow::closeEvent(QCloseEvent *event)
{
    // A refused close leaves the window as it is and emits nothing.
    if (!m_controller.historyWindowMayClose()) {
        event->ignore();
        return;
    }
    QDockWidget::closeEvent(event);
    // closed is emitted only when the base handler leaves the event accepted.
    if (event->isAccepted())
        Q_EMIT closed();
}
