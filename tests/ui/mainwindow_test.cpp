#include "search/controller/controller.h"
#include "search/steps/slotgaugestate.h"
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
#include "ui/progresspanel.h"
#include "ui/searchendbar.h"
#include "ui/failuresview.h"
#include "ui/searchhistorywindow.h"
#include "ui/slotgaugebar.h"
#include "ui/statusbar.h"
#include "ui/windowgeometry.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QToolButton>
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
        windows = createProgramWindows(controller);
    }
    MainWindow &mainWindow() { return *windows.mainWindow; }
    StatusBar &statusBar() { return *windows.mainWindow->statusPanel(); }

    ProgramWindows windows;
};

TEST_F(ProgramStart, MainWindowShowsTheIdleState)
{
    start();
    EXPECT_EQ(mainWindow().windowTitle(), QStringLiteral("Lumora"));
    // Nothing has run: no mark of a finish, and no empty boxes.
    EXPECT_EQ(statusBar().statusText(), QStringLiteral("Ready"));
    EXPECT_TRUE(statusBar().statusIcon().isNull());
    for (const QWidget *part :
         {static_cast<QWidget *>(statusBar().progressPanel()), static_cast<QWidget *>(statusBar().speedLabel()),
          static_cast<QWidget *>(statusBar().elapsedLabel()), static_cast<QWidget *>(statusBar().remainingLabel())})
        EXPECT_TRUE(part->isHidden()) << part->objectName().toStdString();
    EXPECT_TRUE(mainWindow().searchEndBar()->isHidden());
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
    EXPECT_EQ(rendered(statusBar().statusIcon()), rendered(statusImage(2)));
    EXPECT_NE(rendered(statusImage(2)), rendered(statusImage(0)));

    Q_EMIT controller.captionChanged(QStringLiteral("Lumora-other.sit"));
    EXPECT_EQ(mainWindow().windowTitle(), QStringLiteral("Lumora-other.sit"));
    Q_EMIT controller.speedChanged(QStringLiteral("1 k/s"));
    Q_EMIT controller.timesChanged(QStringLiteral("00:01:00|00:01:40"));
    // Shown at the status bar's pace, each with its name.
    ASSERT_TRUE(waitFor([&] { return statusBar().elapsedLabel()->isVisibleTo(&statusBar()); }));
    EXPECT_EQ(statusBar().speedLabel()->text(), QStringLiteral("Speed 1 k/s"));
    EXPECT_EQ(statusBar().elapsedLabel()->text(), QStringLiteral("Elapsed 00:01:00"));
    EXPECT_EQ(statusBar().remainingLabel()->text(), QStringLiteral("Remaining 00:01:40"));
    // Nothing waits in the controller's counts: nothing remains to be timed.
    EXPECT_FALSE(statusBar().remainingLabel()->isVisibleTo(&statusBar()));
    // While a run goes on its speed shows; once stopped, speed and time
    // remaining go, though addresses still wait.
    CommandStates running = controller.commandStates();
    running.stopEnabled = true;
    SearchCounts waiting;
    waiting.picturesWaiting = 3;
    statusBar().showCounts(waiting);
    Q_EMIT controller.commandStatesChanged(running);
    ASSERT_TRUE(waitFor([&] { return statusBar().speedLabel()->isVisibleTo(&statusBar()); }));
    EXPECT_TRUE(statusBar().remainingLabel()->isVisibleTo(&statusBar()));
    running.stopEnabled = false;
    Q_EMIT controller.commandStatesChanged(running);
    ASSERT_TRUE(waitFor([&] { return !statusBar().speedLabel()->isVisibleTo(&statusBar()); }));
    EXPECT_FALSE(statusBar().remainingLabel()->isVisibleTo(&statusBar()));
    EXPECT_TRUE(statusBar().elapsedLabel()->isVisibleTo(&statusBar()));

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
    QAction *exitItem = web->menu()->actions().value(web->menu()->actions().size() - 1);
    ASSERT_NE(exitItem, nullptr);
    EXPECT_EQ(exitItem->text(), QStringLiteral("&Exit"));
    // Nothing runs: nothing to lose, no question.
    QTimer::singleShot(0, exitItem, [&] { exitItem->trigger(); });
    // A deadline only, and one that ends with the test: left pending, it
    // ended whatever event loop ran 30 s later, and every dialog of the
    // tests after it returned at once.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
    deadline.start(30000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(mainWindow().isVisible());
    EXPECT_TRUE(prompts.questions.isEmpty());
    // Where the windows were is kept for the next start.
    const auto stored = [&](const char *name) {
        return registry.value(SettingsStore::kSettingsKey, QString::fromLatin1(name));
    };
    EXPECT_EQ(stored("wmax"), QByteArray("1"));
    EXPECT_EQ(stored("wplace"), textOfRect(mainWindow().normalGeometry()).toUtf8());
    EXPECT_EQ(stored("bplace"), textOfPoint(windows.basket->pos()).toUtf8());
}

TEST_F(ProgramStart, WindowAndBasketOpenWhereTheyWereLeft)
{
    start();
    // The first start: the basket in the bottom-right corner, off the menu.
    const QRect available = mainWindow().screen()->availableGeometry();
    const QRect basket = windows.basket->frameGeometry();
    EXPECT_TRUE(available.contains(basket));
    EXPECT_GT(basket.top(), available.center().y());
    EXPECT_GT(basket.left(), available.center().x());
    windows = ProgramWindows();

    registry.setValue(SettingsStore::kSettingsKey, QStringLiteral("wplace"), "30,40,500,350");
    registry.setValue(SettingsStore::kSettingsKey, QStringLiteral("wmax"), "0");
    registry.setValue(SettingsStore::kSettingsKey, QStringLiteral("bplace"), "100,90");
    start();
    EXPECT_FALSE(mainWindow().isMaximized());
    EXPECT_EQ(mainWindow().geometry(), QRect(30, 40, 500, 350));
    EXPECT_EQ(windows.basket->pos(), QPoint(100, 90));
}

TEST_F(ProgramStart, TheEndOfASearchShowsItsSummaryAndLeadsToItsFailures)
{
    start();
    SearchEndBar &bar = *mainWindow().searchEndBar();
    EXPECT_TRUE(bar.isHidden());
    Q_EMIT controller.searchFinished(false);
    EXPECT_FALSE(bar.isHidden());
    EXPECT_TRUE(bar.summaryLabel()->text().startsWith(QStringLiteral("Search finished after 00:00:00: 0 pictures")));

    PictureListWindow &list = *mainWindow().pictureListWindow();
    EXPECT_FALSE(list.failuresView()->isVisible());
    Q_EMIT bar.failuresWanted();
    EXPECT_TRUE(list.failuresView()->isVisible());
}

// The bar lies over the top of the tool windows: coming and going it moves
// neither the history nor the gallery under the pointer.
TEST_F(ProgramStart, TheEndBarMovesNothingUnderThePointer)
{
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mainWindow()));
    SearchEndBar &bar = *mainWindow().searchEndBar();
    QWidget *tree = mainWindow().historyWindow()->widget();
    QWidget *gallery = mainWindow().pictureListWindow()->widget();
    const auto places = [&] {
        return QList<QRect>{QRect(tree->mapToGlobal(QPoint()), tree->size()),
                            QRect(gallery->mapToGlobal(QPoint()), gallery->size())};
    };
    // The dock site shares its width out once laid out, from the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QList<QRect> before = places();
    Q_EMIT controller.searchFinished(false);
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar.isVisible());
    EXPECT_EQ(places(), before);
    EXPECT_EQ(bar.width(), mainWindow().dockHost()->width());
    EXPECT_GE(bar.height(), bar.minimumSizeHint().height());
    EXPECT_EQ(bar.mapToGlobal(QPoint()), mainWindow().dockHost()->mapToGlobal(QPoint()));
    // A tool window brought forward stays under it.
    Q_EMIT bar.failuresWanted();
    QWidget *site = bar.parentWidget();
    const QList<QObject *> stack = site->children();
    EXPECT_GT(stack.indexOf(&bar), stack.indexOf(mainWindow().dockHost()));
    const QWidget *onTop = site->childAt(site->mapFromGlobal(bar.mapToGlobal(QPoint(4, 4))));
    EXPECT_TRUE(onTop == &bar || bar.isAncestorOf(onTop));
    bar.closeButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(places(), before);
}

} // namespace
