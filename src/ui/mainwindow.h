#pragma once

#include <QList>
#include <QMainWindow>

class Controller;
class QCloseEvent;
class QDockWidget;
class StatusBar;

// The main window: a frame around the controller's state. It shows what the
// controller reports (caption, status line, counters) and hosts the tool
// windows as dock widgets.
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 868;
    static constexpr int kDesignHeight = 558;

    explicit TForm1(Controller &controller, QWidget *parent = nullptr);

    StatusBar *StatusBar1() const { return m_StatusBar1; }

    // Docks a tool window; windows are kept in the order they were docked.
    void dockToolWindow(QDockWidget *window, Qt::DockWidgetArea area);
    QList<QDockWidget *> toolWindows() const { return m_toolWindows; }

    // Centred on the screen at its design size, then opened maximized.
    void showAtStart();

public Q_SLOTS:
    void exit2Click();

protected:
    // The exit rules: refused while a search runs, otherwise confirmed; the
    // tool windows' places are recorded before the settings are written.
    void closeEvent(QCloseEvent *event) override;

private:
    void recordWindowPlaces();
    void buildMenus();
    void showStatus(int icon, const QString &text);

    Controller &m_controller;
    StatusBar *m_StatusBar1 = nullptr;
    QList<QDockWidget *> m_toolWindows;
};
