#include "ui/mainwindow.h"

#include "app/controller.h"
#include "ui/icons.h"
#include "ui/statusbar.h"

#include <QDockWidget>
#include <QMenuBar>
#include <QScreen>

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

void TForm1::exit2Click()
{
    close();
}
