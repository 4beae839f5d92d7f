#pragma once

#include <QDockWidget>

class Controller;
class SearchHistoryTree;

// The "My Search History" tool window, docked in the main window: the tree
// of the searches, which opens the one the user selects and deletes the
// current one by the Delete key or a drag onto "Deleted". It is deleted
// when closed: showing the history again makes a new one, which shows the
// history as the controller keeps it.
class SearchHistoryWindow : public QDockWidget
{
    Q_OBJECT

public:
    explicit SearchHistoryWindow(Controller &controller, QWidget *parent = nullptr);

    SearchHistoryTree *historyTree() const { return m_historyTree; }

public Q_SLOTS:
    // "&Delete" acting on the history.
    void deleteCurrentSearch();

Q_SIGNALS:
    // The window was closed by its own button (not while a search runs).
    void closed();
    // Picture list rows were dropped on "Deleted"; the list decides.
    void pictureRowsDroppedOnDeleted();

protected:
    // Refused, with a warning, while a search runs.
    void closeEvent(QCloseEvent *event) override;

private:
    void followFocus(QWidget *old, QWidget *now);

    Controller &m_controller;
    SearchHistoryTree *m_historyTree;
};
