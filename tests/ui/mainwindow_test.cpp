#include "search/controller.h"
#include "search/slotgaugestate.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "settings/settingsstore.h"
#include "support/controllerparts.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"
#include "support/waitfor.h"
#include "tools/basketwindow.h"
#include "tools/substringseditor.h"
#include "ui/icons.h"
#include "ui/mainwindow.h"
#include "ui/picturelistwindow.h"
#include "ui/pictureviewerwindow.h"
#include "ui/programwindows.h"
#include "ui/searchhistorywindow.h"
#include "ui/slotgaugebar.h"
#include "ui/statusbar.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

QImage rendered(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// One start of the program in a temporary home: the controller's start-up,
// then the windows in their order.
class ProgramStart : public ::testing::Test, protected ControllerParts
{
protected:
    void start()
    {
        controller.startUp(sandbox.dataHome());
        windows = CreateProgramWindows(controller);
    }
    MainWindow &mainWindow() { return *windows.mainWindow; }
    StatusBar &statusBar() { return *windows.mainWindow->statusPanel(); }

    ProgramWindows windows;
};

TEST_F(ProgramStart, MainWindowShowsTheIdleState)
{
    start();
    EXPECT_EQ(mainWindow().windowTitle(), QStringLiteral("Lumora-default.sit"));
    EXPECT_EQ(statusBar().statusText(), QStringLiteral("Finished"));
    EXPECT_EQ(rendered(statusBar().statusIcon()), rendered(StatusImage(0)));
    EXPECT_EQ(statusBar().panelText(StatusBar::kCountersPanel), QStringLiteral("0:0->0:0"));
    EXPECT_TRUE(statusBar().panelText(StatusBar::kSpeedPanel).isEmpty());
    EXPECT_TRUE(statusBar().panelText(StatusBar::kTimesPanel).isEmpty());
    for (int slot = 1; slot <= StatusBar::kSlotCount; ++slot) {
        const SlotGaugeBar *gauge = statusBar().gauge(slot);
        ASSERT_NE(gauge, nullptr);
        EXPECT_TRUE(gauge->isHidden()) << "slot " << slot;
        EXPECT_TRUE(gauge->isEnabled());
        EXPECT_EQ(gauge->progress(), 0);
    }
    EXPECT_TRUE(prompts.warnings.isEmpty());
}

TEST_F(ProgramStart, MainWindowFollowsTheController)
{
    start();
    Q_EMIT controller.statusChanged(StatusDownloading, QStringLiteral("Thread3 downloading.. "));
    EXPECT_EQ(statusBar().statusText(), QStringLiteral("Thread3 downloading.. "));
    EXPECT_EQ(rendered(statusBar().statusIcon()), rendered(StatusImage(2)));
    EXPECT_NE(rendered(StatusImage(2)), rendered(StatusImage(0)));

    Q_EMIT controller.captionChanged(QStringLiteral("Lumora-other.sit"));
    EXPECT_EQ(mainWindow().windowTitle(), QStringLiteral("Lumora-other.sit"));
    Q_EMIT controller.countersChanged(QStringLiteral("12:40->7:3"));
    EXPECT_EQ(statusBar().panelText(StatusBar::kCountersPanel), QStringLiteral("12:40->7:3"));
    Q_EMIT controller.speedChanged(QStringLiteral("1 k/s"));
    EXPECT_EQ(statusBar().panelText(StatusBar::kSpeedPanel), QStringLiteral("1 k/s"));
    Q_EMIT controller.timesChanged(QStringLiteral("00:01:00|00:01:40"));
    EXPECT_EQ(statusBar().panelText(StatusBar::kTimesPanel), QStringLiteral("00:01:00|00:01:40"));

    SlotGaugeState gauge;
    gauge.visible = true;
    gauge.colour = SlotGaugeState::Blue;
    gauge.progress = 90;
    Q_EMIT controller.slotGaugeChanged(5, gauge);
    // Shown at the status bar's repaint pace.
    ASSERT_TRUE(waitFor([&] { return !statusBar().gauge(5)->isHidden(); }));
    EXPECT_EQ(statusBar().gauge(5)->progress(), 90);
}

TEST_F(ProgramStart, ToolWindowsAreDockedInStartOrder)
{
    start();
    const QList<QDockWidget *> docked = mainWindow().toolWindows();
    ASSERT_EQ(docked.size(), 3);
    EXPECT_EQ(docked[0], static_cast<QDockWidget *>(mainWindow().searchHistoryWindow()));
    EXPECT_EQ(docked[1], static_cast<QDockWidget *>(mainWindow().pictureListWindow()));
    EXPECT_EQ(docked[2], static_cast<QDockWidget *>(mainWindow().pictureWindow()));
    const QStringList captions = {QStringLiteral("My Search History"), QStringLiteral("List of Pictures"),
                                  QStringLiteral("Picture")};
    for (int i = 0; i < docked.size(); ++i) {
        EXPECT_EQ(docked[i]->windowTitle(), captions[i]);
        EXPECT_FALSE(docked[i]->isFloating());
        // Docked in the dock site below the two bars.
        EXPECT_NE(mainWindow().dockHost()->dockWidgetArea(docked[i]), Qt::NoDockWidgetArea);
        EXPECT_EQ(docked[i]->parent(), mainWindow().dockHost());
    }
    // The list cannot be closed; the picture and the history can.
    EXPECT_FALSE(docked[1]->features().testFlag(QDockWidget::DockWidgetClosable));
    EXPECT_TRUE(docked[2]->features().testFlag(QDockWidget::DockWidgetClosable));

    ASSERT_NE(windows.substringsEditor, nullptr);
    EXPECT_EQ(windows.substringsEditor->windowTitle(), QStringLiteral("Substrings editor"));
    EXPECT_TRUE(windows.substringsEditor->isHidden());
    EXPECT_TRUE(mainWindow().isVisible());
}

TEST_F(ProgramStart, BasketFollowsTheSetting)
{
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        registry.setValue(SettingsStore::kSettingsKey, QStringLiteral("bwindow"), shown ? "1" : "0");
        start();
        ASSERT_NE(windows.basket, nullptr);
        EXPECT_EQ(windows.basket->isVisible(), shown);
        EXPECT_EQ(windows.basket->size(), QSize(BasketWindow::kSize, BasketWindow::kSize));
        EXPECT_TRUE(windows.basket->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        windows = ProgramWindows();
    }
}

// Closing the main window ends the run, also while the basket is up.
TEST_F(ProgramStart, WebExitEndsTheEventLoop)
{
    start();
    ASSERT_TRUE(windows.basket->isVisible());
    QAction *web = mainWindow().menuBar()->actions().first();
    EXPECT_EQ(web->text(), QStringLiteral("&Web "));
    ASSERT_NE(web->menu(), nullptr);
    QAction *exit2 = web->menu()->actions().value(web->menu()->actions().size() - 1);
    ASSERT_NE(exit2, nullptr);
    EXPECT_EQ(exit2->text(), QStringLiteral("&Exit"));
    // "No" keeps the window; "Yes" closes it.
    prompts.answers = {false, true};
    // The second try follows what the first one queued, not a clock.
    QTimer::singleShot(0, exit2, [&] {
        exit2->trigger();
        QTimer::singleShot(0, exit2, [&] {
            EXPECT_TRUE(mainWindow().isVisible());
            exit2->trigger();
        });
    });
    QTimer::singleShot(30000, qApp, [] { QCoreApplication::exit(2); }); // a deadline only
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(mainWindow().isVisible());
    EXPECT_EQ(prompts.questions, (QStringList{"Do you want to exit?", "Do you want to exit?"}));
}

} // namespace
