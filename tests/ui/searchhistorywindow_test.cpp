#include "search/controller/controller.h"
#include "search/views/picturepagemodel.h"
#include "fixturesite.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "support/controllerparts.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"
#include "support/waitfor.h"
#include "ui/pictureshowrequest.h"
#include "ui/icons.h"
#include "search/views/opensearchview.h"
#include "ui/failuresview.h"
#include "ui/mainwindow.h"
#include "ui/searchendbar.h"
#include "ui/maintoolbar.h"
#include "ui/picturelistwindow.h"
#include "ui/programwindows.h"
#include "ui/searchhistorytree.h"
#include "ui/searchhistorywindow.h"
#include "ui/urlbar.h"

#include <QAction>
#include <QComboBox>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <memory>

namespace {

QImage rendered(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The program's windows over a workspace holding searches of a small site:
// each page has a title and one picture of its own.
class HistoryWindowTest : public ::testing::Test, protected ControllerParts
{
protected:
    HistoryWindowTest()
    {
        for (const char *name : {"cats", "dogs", "birds", "slow"}) {
            const std::string page = std::string("/") + name + "/";
            std::string title = name;
            title[0] = char(std::toupper(title[0]));
            site.page(page,
                      "<html><head><title>" + title + "</title></head><body><img src=\"" + name
                          + ".jpg\"></body></html>");
            site.jpeg(page + name + ".jpg");
        }
        site.hold("/slow/slow.jpg");
        // Its picture is missing until a test puts it there.
        site.page("/fish/", "<html><head><title>Fish</title></head><body><img src=\"fish.jpg\"></body></html>");
        // A gallery: a thumbnail inside a link to its big picture.
        site.page("/album/",
                  "<html><head><title>Album</title></head><body>"
                  "<a href=\"big.jpg\"><img src=\"album.jpg\"></a></body></html>");
        site.jpeg("/album/album.jpg");
        site.jpeg("/album/big.jpg", 400, 300);
        // Three pictures, two of them held until a test lets them go.
        site.page("/pair/",
                  "<html><head><title>Pair</title></head><body><img src=\"first.jpg\">"
                  "<img src=\"late1.jpg\"><img src=\"late2.jpg\"></body></html>");
        site.jpeg("/pair/first.jpg");
        site.jpeg("/pair/late1.jpg", 40, 40);
        site.jpeg("/pair/late2.jpg", 42, 42);
        site.hold("/pair/late");
    }
    ~HistoryWindowTest() override
    {
        site.release("/slow/slow.jpg");
        site.release("/pair/late");
    }

    void start()
    {
        site.start();
        controller.startUp(sandbox.dataHome());
        windows = createProgramWindows(controller);
        ASSERT_TRUE(waitFor([&] { return tree()->visualRect(tree()->viewIndexOf(deletedRoot())).isValid(); }));
    }
    // Starts a search of one page of the site; waits for its end unless told not to.
    void crawl(const char *name, bool wait = true, void (Controller::*command)() = &Controller::getAnyPictures)
    {
        controller.setUrlText(QString::fromUtf8(site.url(std::string("/") + name + "/")));
        (controller.*command)();
        ASSERT_TRUE(controller.state().phase.running()) << prompts.warnings.join('\n').toStdString();
        if (wait) {
            ASSERT_TRUE(waitFor([&] { return !controller.state().phase.running(); }, 20000));
        }
    }

    MainWindow &window() { return *windows.mainWindow; }
    const MainMenu &menu() { return window().menu(); }
    SearchHistoryTree *tree() { return window().searchHistoryWindow()->historyTree(); }
    const SearchHistory &history() { return controller.searchHistory(); }
    SearchHistoryNode *mySearchRoot() { return history().mySearchRoot(); }
    SearchHistoryNode *deletedRoot() { return history().deletedRoot(); }
    SearchHistoryNode *search(const char *name)
    {
        for (int i = 0; i < history().searchCount(); ++i) {
            if (history().searchAt(i)->text() == QLatin1String(name))
                return history().searchAt(i);
        }
        return nullptr;
    }
    QString current() { return history().currentSearchNode() ? history().currentSearchNode()->text() : QString(); }
    QString selectedInTree() { return tree()->currentIndex().data().toString(); }
    QString storeFile(const char *name)
    {
        return controller.workspace().mysearchFolder + QLatin1String(name) + QStringLiteral(".dat");
    }
    // The saved file of a picture (its name may carry a time), found under
    // the pictures folder.
    QString pictureFile(const QString &pattern)
    {
        QDirIterator files(controller.searchParameters().picturesFolder, {pattern}, QDir::Files,
                           QDirIterator::Subdirectories);
        return files.hasNext() ? files.next() : QString();
    }
    QPoint centreOf(const SearchHistoryNode *node) { return tree()->visualRect(tree()->viewIndexOf(node)).center(); }
    QPoint emptySpace()
    {
        const QPoint below(5, tree()->viewport()->height() - 5);
        EXPECT_FALSE(tree()->indexAt(below).isValid());
        return below;
    }
    void click(const SearchHistoryNode *node)
    {
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(node));
    }
    // A drag over the tree: whether the tree takes it there.
    bool dragOver(const QMimeData &data, const QPoint &at)
    {
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree()->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree()->viewport(), &move);
        return enter.isAccepted() && move.isAccepted();
    }
    void drop(const QMimeData &data, const QPoint &at)
    {
        dragOver(data, at);
        QDropEvent dropped(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree()->viewport(), &dropped);
    }
    std::unique_ptr<QMimeData> searchDrag(const SearchHistoryNode *node)
    {
        return std::unique_ptr<QMimeData>(tree()->searchDragData(node));
    }
    std::unique_ptr<QMimeData> pictureRowsDrag()
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(SearchHistoryTree::kPictureRowsMimeType, "7");
        return data;
    }

    FixtureSite site;
    ProgramWindows windows;
};

TEST_F(HistoryWindowTest, SelectingAnEntryOpensItsSearchAndARootOpensNothing)
{
    start();
    crawl("cats");
    crawl("dogs");
    // The roots and each search with the icon of its mode and state.
    const std::pair<const SearchHistoryNode *, int> icons[] = {
        {mySearchRoot(), 8}, {deletedRoot(), 10}, {search("Cats"), 14}, {search("Dogs"), 14}};
    for (const auto &[node, image] : icons) {
        const QIcon shown = tree()->viewIndexOf(node).data(Qt::DecorationRole).value<QIcon>();
        EXPECT_EQ(rendered(shown), rendered(searchHistoryImage(image))) << node->text().toStdString();
    }

    click(search("Cats"));
    EXPECT_EQ(current(), QStringLiteral("Cats"));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Cats \u2014 Lumora"));
    EXPECT_TRUE(menu().deleteCurrent->isEnabled());
    EXPECT_FALSE(menu().selectPicture->isEnabled());
    EXPECT_FALSE(menu().unselectPicture->isEnabled());

    click(mySearchRoot());
    EXPECT_EQ(selectedInTree(), QStringLiteral("My Search"));
    EXPECT_EQ(current(), QStringLiteral("Cats"));
    EXPECT_FALSE(menu().deleteCurrent->isEnabled());

    // The keyboard moves the selection as the mouse does: down to Cats (open
    // already), down to Dogs.
    QTest::keyClick(tree(), Qt::Key_Down);
    QTest::keyClick(tree(), Qt::Key_Down);
    EXPECT_EQ(selectedInTree(), QStringLiteral("Dogs"));
    EXPECT_EQ(current(), QStringLiteral("Dogs"));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Dogs \u2014 Lumora"));
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
    // Labels are names of store files: no editing in place.
    EXPECT_EQ(tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Deleting from the tree, with the pictures or without: the store goes, the
// next search opens, and after the last one "My Search" is left selected.
class HistoryWindowDelete : public HistoryWindowTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(HistoryWindowDelete, TheDeleteKeyDeletesTheCurrentSearch)
{
    const bool deleteIncludedPictures = GetParam();
    start();
    controller.setDeletePicturesWithSearch(deleteIncludedPictures);
    prompts.defaultAnswer = true; // delete the pictures with the search
    crawl("cats");
    crawl("dogs");
    crawl("birds");
    const QString dogPicture = pictureFile(QStringLiteral("dogs*.jpg"));
    const QString catPicture = pictureFile(QStringLiteral("cats*.jpg"));
    ASSERT_FALSE(dogPicture.isEmpty());
    ASSERT_FALSE(catPicture.isEmpty());
    ASSERT_TRUE(QFile::exists(storeFile("Dogs")));

    click(search("Dogs"));
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(history().searchNames(), (QStringList{"Cats", "Birds"}));
    EXPECT_FALSE(QFile::exists(storeFile("Dogs")));
    EXPECT_EQ(QFile::exists(dogPicture), !deleteIncludedPictures);
    EXPECT_TRUE(QFile::exists(catPicture));
    // The pictures went to the desktop's trash, and no empty folder stayed.
    const QString dogFolder = QFileInfo(dogPicture).absolutePath();
    EXPECT_EQ(QFileInfo::exists(dogFolder), !deleteIncludedPictures);
    const QStringList trashed =
        QDir(sandbox.dataHome() + QStringLiteral("/Trash/files")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(trashed.size(), deleteIncludedPictures ? 1 : 0) << trashed.join(' ').toStdString();
    if (deleteIncludedPictures && !trashed.isEmpty()) {
        QDirIterator inTrash(sandbox.dataHome() + QStringLiteral("/Trash/files"), {QFileInfo(dogPicture).fileName()},
                             QDir::Files, QDirIterator::Subdirectories);
        EXPECT_TRUE(inTrash.hasNext());
    }
    QFile hisDat(controller.workspace().mysearchFolder + QStringLiteral("his.dat"));
    ASSERT_TRUE(hisDat.open(QIODevice::ReadOnly));
    EXPECT_EQ(hisDat.readAll(), QByteArray("14\r\nCats\r\n14\r\nBirds\r\n"));
    // The search that followed it is selected and opened.
    EXPECT_EQ(selectedInTree(), QStringLiteral("Birds"));
    EXPECT_EQ(current(), QStringLiteral("Birds"));

    // The last one: the one before it.
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(selectedInTree(), QStringLiteral("Cats"));
    EXPECT_EQ(current(), QStringLiteral("Cats"));

    // The only one: empty views and "My Search".
    QTest::keyClick(tree(), Qt::Key_Delete);
    EXPECT_EQ(history().searchCount(), 0);
    EXPECT_EQ(selectedInTree(), QStringLiteral("My Search"));
    EXPECT_EQ(current(), QString());
    EXPECT_EQ(controller.countersText(), QStringLiteral("0:0->0:0"));
    EXPECT_EQ(QFile::exists(catPicture), !deleteIncludedPictures);
    // Each search held a picture: asked once for each, and only when it goes.
    EXPECT_EQ(prompts.questions.size(), deleteIncludedPictures ? 3 : 0);
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Isdeletepic, HistoryWindowDelete, ::testing::Bool());

// Only "Deleted" takes drops: the current search dragged there is deleted,
// picture list rows are handed on; anywhere else nothing happens.
TEST_F(HistoryWindowTest, DropsActOnDeletedOnly)
{
    start();
    crawl("cats");
    crawl("dogs");
    click(search("Cats"));
    QSignalSpy pictureRows(window().searchHistoryWindow(), &SearchHistoryWindow::pictureRowsDroppedOnDeleted);
    const auto rows = pictureRowsDrag();
    const auto cats = searchDrag(search("Cats"));
    const auto dogs = searchDrag(search("Dogs"));
    // A search of another running copy of the program, of the same name.
    QMimeData elsewhere;
    elsewhere.setData(SearchHistoryTree::kSearchMimeType, "1:feed\nCats");

    EXPECT_TRUE(dragOver(*rows, centreOf(deletedRoot())));
    EXPECT_TRUE(dragOver(*cats, centreOf(deletedRoot())));
    EXPECT_FALSE(dragOver(*rows, centreOf(mySearchRoot())));
    EXPECT_FALSE(dragOver(*cats, centreOf(search("Dogs"))));
    EXPECT_FALSE(dragOver(elsewhere, centreOf(deletedRoot())));

    for (const QPoint &at : {centreOf(mySearchRoot()), centreOf(search("Cats")), emptySpace()}) {
        drop(*rows, at);
        drop(*cats, at);
    }
    drop(*dogs, centreOf(deletedRoot())); // not the current search
    drop(elsewhere, centreOf(deletedRoot()));
    drop(*rows, centreOf(deletedRoot()));
    // Drops act once the drag is over; they come in order.
    ASSERT_TRUE(waitFor([&] { return pictureRows.count() > 0; }));
    EXPECT_EQ(pictureRows.count(), 1);
    EXPECT_EQ(history().searchNames(), (QStringList{"Cats", "Dogs"}));

    drop(*cats, centreOf(deletedRoot()));
    ASSERT_TRUE(waitFor([&] { return history().searchCount() == 1; }));
    EXPECT_EQ(history().searchNames(), QStringList{"Dogs"});
    EXPECT_FALSE(QFile::exists(storeFile("Cats")));
    EXPECT_EQ(current(), QStringLiteral("Dogs"));
    EXPECT_EQ(selectedInTree(), QStringLiteral("Dogs"));
    EXPECT_EQ(pictureRows.count(), 1);
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
}

// While a search runs the tree still moves its selection, but opens,
// deletes and closes nothing; each refusal says why.
TEST_F(HistoryWindowTest, WhileASearchRunsNothingIsOpenedDeletedOrClosed)
{
    start();
    crawl("cats");
    crawl("slow", false);
    ASSERT_TRUE(waitFor([&] { return site.held("/slow/slow.jpg") == 1; }, 20000));
    const QIcon running = tree()->viewIndexOf(search("Slow")).data(Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(rendered(running), rendered(searchHistoryImage(13)));

    click(search("Cats"));
    EXPECT_EQ(selectedInTree(), QStringLiteral("Cats"));
    EXPECT_EQ(current(), QStringLiteral("Slow"));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Slow \u2014 Lumora"));

    QTest::keyClick(tree(), Qt::Key_Delete);
    const auto slow = searchDrag(search("Slow"));
    drop(*slow, centreOf(deletedRoot()));
    ASSERT_TRUE(waitFor([&] { return prompts.warnings.size() == 2; }));
    EXPECT_EQ(
        prompts.warnings,
        (QStringList{"Cannot delete an item while downloading.", "Cannot delete a My Search item while downloading."}));
    EXPECT_EQ(history().searchNames(), (QStringList{"Cats", "Slow"}));

    // Neither its own close nor the menu item closes it, and the item stays
    // checked: turning it on again would make a second window.
    QPointer<SearchHistoryWindow> historyWindow = window().searchHistoryWindow();
    EXPECT_FALSE(historyWindow->close());
    menu().showHistoryWindow->trigger();
    EXPECT_EQ(prompts.warnings.mid(2),
              (QStringList{"Cannot close the My Search window while downloading.",
                           "Cannot close the My Search window while downloading."}));
    EXPECT_TRUE(historyWindow->isVisible());
    EXPECT_TRUE(menu().showHistoryWindow->isChecked());
    EXPECT_TRUE(window().historyWindowShown());

    controller.stopSearch();
    ASSERT_FALSE(controller.state().phase.running());
    const QIcon stopped = tree()->viewIndexOf(search("Slow")).data(Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(rendered(stopped), rendered(searchHistoryImage(12)));
    // The entry chosen during the run opens on a click now.
    click(search("Cats"));
    EXPECT_EQ(current(), QStringLiteral("Cats"));

    EXPECT_TRUE(historyWindow->close());
    EXPECT_FALSE(menu().showHistoryWindow->isChecked());
    EXPECT_FALSE(window().historyWindowShown());
    EXPECT_EQ(prompts.warnings.size(), 4);
}

// While a search runs, the entry clicked is what the list and the Picture
// window show; the running one clicked again shows its own, and its newest
// picture arrives there. The run's status and title stay its own.
TEST_F(HistoryWindowTest, AnEntryClickedWhileASearchRunsIsShownAndTheRunningOneAgainShowsTheRun)
{
    start();
    crawl("cats");
    crawl("slow", false);
    ASSERT_TRUE(waitFor([&] { return site.held("/slow/slow.jpg") == 1; }, 20000));
    const PicturePageModel &pages = controller.picturePages();
    const PictureShowRequest &viewer = window().pictureShowRequest();

    click(search("Cats"));
    ASSERT_EQ(pages.rowCount(), 1);
    EXPECT_EQ(pages.index(0, 0).data(PicturePageModel::FilePathRole).toString(), pictureFile("cats*.jpg"));
    EXPECT_EQ(viewer.currentPicturePath(), pictureFile("cats*.jpg"));
    EXPECT_EQ(current(), QStringLiteral("Slow"));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Slow \u2014 Lumora"));
    EXPECT_TRUE(controller.state().phase.running());

    click(search("Slow"));
    EXPECT_EQ(pages.rowCount(), 0);
    EXPECT_TRUE(viewer.currentPicturePath().isEmpty());
    site.release("/slow/slow.jpg");
    ASSERT_TRUE(waitFor([&] { return pages.rowCount() == 1; }, 20000));
    ASSERT_TRUE(waitFor([&] { return !controller.state().phase.running(); }, 20000));
    EXPECT_EQ(pages.index(0, 0).data(PicturePageModel::FilePathRole).toString(), pictureFile("slow*.jpg"));
    EXPECT_EQ(viewer.currentPicturePath(), pictureFile("slow*.jpg"));
    EXPECT_EQ(selectedInTree(), QStringLiteral("Slow"));
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
}

// While a search runs, the search chosen in the history is what the failed
// addresses, the tick boxes and the sort arrow tell about; Continue and big
// pictures, which would act on the run, wait for its end and say so. The
// running search chosen again, or the run's end, brings its own back.
TEST_F(HistoryWindowTest, TheSearchLookedAtDuringARunIsWhatTheListsTabsAndCommandsFollow)
{
    start();
    crawl("fish"); // one picture failed
    crawl("album", true, &Controller::getThumbnails);
    ASSERT_EQ(controller.picturePages().rowCount(), 1);
    controller.setPictureChecked(0, true);
    crawl("slow", false);
    ASSERT_TRUE(waitFor([&] { return site.held("/slow/slow.jpg") == 1; }, 20000));

    PictureListWindow &list = *window().pictureListWindow();
    const PicturePageModel &pages = controller.picturePages();
    QHeaderView *header = list.pictureList()->header();
    QAction *const commands[] = {menu().continueSearch, menu().getBigPictures, window().toolBar().startBigPictures};
    const auto toolTips = [&] {
        QStringList tips;
        for (QAction *command : commands)
            tips << command->toolTip();
        return tips;
    };
    const QStringList ownTips = toolTips();
    const bool runsBig = menu().getBigPictures->isEnabled();
    const QString waits = QStringLiteral("A search is running");

    struct Case
    {
        const char *search;
        int failures;
        bool tickBoxes;
        int sortBy; // a header clicked once it is shown; -1: none
        int sortArrow; // -1: none
        bool looked; // another search than the run's
    };
    // The order is the open store's: one chosen while looking at a search
    // goes with it when the run's search is chosen again.
    const Case cases[] = {
        {"Fish", 1, false, -1, -1, true},
        {"Album", 0, true, PicturePageModel::OriginalName, PicturePageModel::OriginalName, true},
        {"Slow", 0, false, -1, -1, false},
        {"Album", 0, true, -1, -1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        click(search(c.search));
        if (c.sortBy >= 0)
            Q_EMIT header->sectionClicked(c.sortBy);
        EXPECT_EQ(pages.showsOtherSearch(), c.looked);
        QTreeWidget *failures = list.failuresView()->table();
        EXPECT_EQ(failures->topLevelItemCount(), c.failures);
        if (c.failures > 0 && failures->topLevelItemCount() > 0) {
            EXPECT_TRUE(failures->topLevelItem(0)->text(0).endsWith(QStringLiteral("/fish/fish.jpg")));
        }
        EXPECT_EQ(pages.checkBoxesShown(), c.tickBoxes);
        if (c.tickBoxes) {
            EXPECT_EQ(pages.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked)); // as stored
        }
        EXPECT_EQ(header->isSortIndicatorShown(), c.sortArrow >= 0);
        if (c.sortArrow >= 0) {
            EXPECT_EQ(header->sortIndicatorSection(), c.sortArrow);
        }
        EXPECT_FALSE(menu().continueSearch->isEnabled());
        EXPECT_EQ(menu().getBigPictures->isEnabled(), !c.looked && runsBig);
        EXPECT_EQ(window().toolBar().startBigPictures->isEnabled(), !c.looked && runsBig);
        for (const QString &tip : toolTips())
            EXPECT_EQ(tip.startsWith(waits), c.looked) << tip.toStdString();
        EXPECT_EQ(controller.commandStates().shownSearchWaits.isEmpty(), !c.looked);
        EXPECT_FALSE(list.failuresView()->retryButton()->isEnabled() && c.looked);
    }
    // A tick on the search looked at is refused, and stays as stored.
    controller.setPictureChecked(0, false);
    ASSERT_EQ(prompts.warnings.size(), 1);
    EXPECT_TRUE(prompts.warnings.last().contains(QStringLiteral("another search")));
    EXPECT_EQ(pages.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // The run's end shows its search again, with its own commands.
    site.release("/slow/slow.jpg");
    ASSERT_TRUE(waitFor([&] { return !controller.state().phase.running(); }, 20000));
    EXPECT_FALSE(pages.showsOtherSearch());
    EXPECT_FALSE(pages.checkBoxesShown());
    EXPECT_FALSE(header->isSortIndicatorShown());
    EXPECT_EQ(toolTips(), ownTips);
    EXPECT_TRUE(controller.commandStates().shownSearchWaits.isEmpty());
}

// A run stopped while pictures were still being fetched leaves them waiting:
// the end bar counts them and sends to Continue (F5), which fetches them,
// and the bar then says the search finished.
TEST_F(HistoryWindowTest, TheEndBarCountsWhatStillWaitsAndContinueFetchesIt)
{
    start();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    crawl("pair", false);
    ASSERT_TRUE(waitFor([&] { return site.held("/pair/late") == 2 && controller.counts().picturesSaved == 1; }, 20000));
    QLabel *bar = window().searchEndBar()->summaryLabel();

    menu().stopSearch->trigger();
    ASSERT_FALSE(controller.state().phase.running());
    EXPECT_TRUE(window().searchEndBar()->isVisible());
    EXPECT_TRUE(bar->text().startsWith(QStringLiteral("Search stopped after "))) << bar->text().toStdString();
    EXPECT_TRUE(bar->text().contains(QStringLiteral("1 picture saved in ")));
    EXPECT_TRUE(bar->text().contains(QStringLiteral("\n2 addresses still waiting: Continue (F5) fetches them.")))
        << bar->text().toStdString();
    EXPECT_EQ(controller.openSearchView().waitingPictureCount(), 2);
    EXPECT_TRUE(menu().continueSearch->isEnabled());

    site.release("/pair/late");
    QTest::keyClick(&window(), Qt::Key_F5);
    EXPECT_TRUE(controller.state().phase.running() || controller.openSearchView().pictureCount() == 3);
    ASSERT_TRUE(waitFor([&] { return !controller.state().phase.running(); }, 20000));
    EXPECT_TRUE(bar->text().startsWith(QStringLiteral("Search finished after "))) << bar->text().toStdString();
    EXPECT_FALSE(bar->text().contains(QStringLiteral("still waiting"))) << bar->text().toStdString();
    EXPECT_EQ(controller.openSearchView().pictureCount(), 3);
    EXPECT_EQ(controller.openSearchView().waitingPictureCount(), 0);
    EXPECT_FALSE(menu().continueSearch->isEnabled());
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
}

// The window is active while the keyboard focus is in it: the Delete
// commands then act on the history.
TEST_F(HistoryWindowTest, FocusInTheTreeEnablesDeleteAndFocusLeavingItDisablesIt)
{
    start();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    tree()->setFocus();
    ASSERT_TRUE(waitFor([&] { return tree()->hasFocus(); }));
    EXPECT_TRUE(menu().deleteCurrent->isEnabled());
    EXPECT_FALSE(menu().selectPicture->isEnabled());
    EXPECT_FALSE(menu().unselectPicture->isEnabled());
    EXPECT_TRUE(controller.historyCommandStates().historyIsDeleteContext);

    window().urlBar()->urlBox()->setFocus();
    ASSERT_TRUE(waitFor([&] { return !tree()->hasFocus(); }));
    EXPECT_FALSE(menu().deleteCurrent->isEnabled());
    EXPECT_FALSE(menu().selectPicture->isEnabled());
    EXPECT_FALSE(controller.historyCommandStates().historyIsDeleteContext);
}

// "Try them again" fetches the failed pictures: the search continues and
// what failed before is saved now.
TEST_F(HistoryWindowTest, TryThemAgainFetchesTheFailedPictures)
{
    start();
    crawl("fish");
    const OpenSearchView &search = controller.openSearchView();
    ASSERT_EQ(search.failures().size(), 1);
    ASSERT_EQ(search.pictureCount(), 0);

    site.jpeg("/fish/fish.jpg");
    PictureListWindow &list = *window().pictureListWindow();
    list.showFailures();
    list.failuresView()->retryButton()->click();
    EXPECT_TRUE(controller.state().phase.running() || search.pictureCount() == 1);
    ASSERT_TRUE(waitFor([&] { return !controller.state().phase.running(); }, 20000));
    EXPECT_EQ(search.pictureCount(), 1);
    EXPECT_TRUE(search.failures().isEmpty());
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
}

// A program started again shows the search made last.
TEST_F(HistoryWindowTest, TheLastSearchIsOpenedAtStart)
{
    start();
    crawl("cats");
    crawl("dogs");
    click(search("Cats"));
    ASSERT_EQ(current(), QStringLiteral("Cats"));
    openLastSearch(controller);
    EXPECT_EQ(current(), QStringLiteral("Dogs"));
    EXPECT_EQ(selectedInTree(), QStringLiteral("Dogs"));
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Dogs \u2014 Lumora"));
    EXPECT_EQ(controller.openSearchView().pictureCount(), 1);
}

} // namespace
