#include "ui/mainwindow.h"

#include "search/controller.h"
#include "ui/icons.h"
#include "ui/statusbar.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QMenuBar>
#include <QScreen>

#include <array>

TForm1::TForm1(Controller &controller, QWidget *parent)
    : QMainWindow(parent)
    , m_controller(controller)
    , m_StatusBar1(new StatusBar(this))
{
    setObjectName(QStringLiteral("TForm1"));
    resize(kDesignWidth, kDesignHeight);
    setDockNestingEnabled(true);
    setStatusBar(m_StatusBar1);
    buildMenus();

    // The controller has run its start-up already: take its current texts,
    // then follow its reports.
    setWindowTitle(m_controller.idleCaption());
    showStatus(m_controller.statusIcon(), m_controller.statusText());
    m_StatusBar1->setPanelText(StatusBar::kCountersPanel, m_controller.countersText());
    m_StatusBar1->setPanelText(StatusBar::kSpeedPanel, QString());
    m_StatusBar1->setPanelText(StatusBar::kTimesPanel, QString());

    connect(&m_controller, &Controller::captionChanged, this, &QWidget::setWindowTitle);
    connect(&m_controller, &Controller::statusChanged, this, &TForm1::showStatus);
    connect(&m_controller, &Controller::countersChanged, this,
            [this](const QString &text) { m_StatusBar1->setPanelText(StatusBar::kCountersPanel, text); });
    connect(&m_controller, &Controller::speedChanged, this,
            [this](const QString &text) { m_StatusBar1->setPanelText(StatusBar::kSpeedPanel, text); });
    connect(&m_controller, &Controller::timesChanged, this,
            [this](const QString &text) { m_StatusBar1->setPanelText(StatusBar::kTimesPanel, text); });
    connect(&m_controller, &Controller::slotGaugeChanged, m_StatusBar1, &StatusBar::showSlotGauge);
}

void TForm1::buildMenus()
{
    QMenu *web = menuBar()->addMenu(QStringLiteral("&Web "));
    QAction *exit2 = web->addAction(QStringLiteral("&Exit"));
    exit2->setObjectName(QStringLiteral("exit2"));
    connect(exit2, &QAction::triggered, this, &TForm1::exit2Click);
}

void TForm1::showStatus(int icon, const QString &text)
{
    m_StatusBar1->setStatus(StatusImage(icon), text);
}

void TForm1::dockToolWindow(QDockWidget *window, Qt::DockWidgetArea area)
{
    addDockWidget(area, window, Qt::Vertical);
    m_toolWindows.append(window);
}

void TForm1::showAtStart()
{
    if (const QScreen *desktop = screen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
    showMaximized();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_controller.FormClose([this] { recordWindowPlaces(); }))
        event->accept();
    else
        event->ignore();
}

void TForm1::recordWindowPlaces()
{
    // History, picture list, viewer: top, left, client height, client width.
    SystemSettings s = m_controller.systemSettings();
    const std::array<std::array<int *, 4>, 3> places = {{
        {&s.ttop, &s.tleft, &s.theight, &s.twidth},
        {&s.ltop, &s.lleft, &s.lheight, &s.lwidth},
        {&s.ptop, &s.pleft, &s.pheight, &s.pwidth},
    }};
    for (int i = 0; i < int(places.size()) && i < m_toolWindows.size(); ++i) {
        const QDockWidget *window = m_toolWindows.at(i);
        *places[i][0] = window->y();
        *places[i][1] = window->x();
        *places[i][2] = window->height();
        *places[i][3] = window->width();
    }
    m_controller.setSystemSettings(s);
}

void TForm1::exit2Click()
{
    close();
}
