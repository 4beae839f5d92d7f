/*
 * Tests the picture list window of a stored search: how thumbnails and their size lines are drawn,
 * how ticks are written from the check image, keys and menu commands, how the paging bar checks
 * page numbers, and how dragging and deleting behave. Each test first builds a stored search in
 * the sandbox with makeSearch. It then opens it in a lone PictureListWindow through open, or in
 * the full program windows from createProgramWindows, where the list works with the main window's
 * history tree and Picture window. In every test the windows exist before controller.openSearch is
 * called. Results are read back through the controller's open search view and page model, so ticks
 * and deletions are checked in stored state as well as on screen.
 */
#include "search/controller/controller.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "store/searchstore.h"
#include "support/controllerparts.h"
#include "support/controllertestaccess.h"
#include "support/gate.h"
#include "support/picturefiles.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"
#include "support/waitfor.h"
#include "ui/mainwindow.h"
#include "ui/pagingbar.h"
#include "ui/picturelistwindow.h"
#include "ui/pictureshowrequest.h"
#include "ui/programwindows.h"
#include "ui/searchhistorytree.h"
#include "ui/searchhistorywindow.h"
#include "ui/statusbar.h"
#include "ui/thumbnaildelegate.h"
#include "ui/thumbnailshelf.h"

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// A stored search opened from the history, shown in a list window of its
// own. Picture i is a 64 x 48 JPEG "p<i>.jpg" in web directory "d<i mod 2>/".
class PictureListWindowTest : public ::testing::Test, protected ControllerParts
{
protected:
    // The stored search of an earlier run, not yet opened.
    SearchHistoryNode *makeSearch(int count, SearchKind mode, int pageSize, const QList<int> &missing = {})
    {
        // Starting on the sandbox's data home keeps settings, the search history and the stores
        // inside the sandbox.
        controller.startUp(sandbox.dataHome());
        SystemSettings settings = controller.systemSettings();
        // The page size decides the paging, e.g. 61 pictures at 30 per page give pages of 30, 30
        // and 1.
        settings.picturesPerPage = pageSize;
        controller.setSystemSettings(settings);
        SearchHistoryNode *node =
            ControllerTestAccess::searchHistory(controller).addSearchNode(QStringLiteral("fixture"), 12);
        ControllerTestAccess::searchHistory(controller).setCurrentSearchNode(nullptr);
        SearchStore store;
        // The store file is created at the path the history gives this node, so a later
        // openSearch(node) reads the records written below.
        store.createSearchStore(controller.searchHistory().storePathOf(node));
        const QString folder = sandbox.path() + QStringLiteral("/pictures/");
        for (int i = 1; i <= count; ++i) {
            PictureRecord r;
            r.originalName = "p" + QByteArray::number(i) + ".jpg";
            // i % 2 puts odd pictures in d1 and even ones in d0, so p1 and p3 share a web
            // directory and p2 stands alone.
            r.webDirectory = "http://site.example/d" + QByteArray::number(i % 2) + "/";
            r.pictureName = QString::fromLatin1(r.originalName);
            r.diskDirectory = folder;
            // A missing picture still gets its record but no file, so its thumbnail must fall back
            // to the placeholder.
            if (!missing.contains(i))
                sandbox.writeFile(QStringLiteral("pictures/") + r.pictureName, FixtureJpeg(64, 48, quint32(i)));
            // Every record is appended with the same fixed second argument.
            store.appendPicture(r, "pair|0|0|0|0|*#page|");
        }
        // The mode is set after the store is filled; in Thumbnails mode the page model shows check
        // boxes, which the tick tests rely on.
        ControllerTestAccess::state(controller).searchMode = mode;
        return node;
    }
    void open(int count, SearchKind mode, int pageSize = 30, const QList<int> &missing = {})
    {
        SearchHistoryNode *node = makeSearch(count, mode, pageSize, missing);
        // A fixed, shown size gives the grid real cell rectangles for visualRect and for viewport
        // grabs.
        form = std::make_unique<PictureListWindow>(controller);
        form->resize(700, 500);
        form->show();
        controller.openSearch(node);
        // A failing ASSERT here only returns from open, so the calling test then runs on without
        // an open search.
        ASSERT_TRUE(controller.openSearchView().isOpen());
    }
    // Reads the stored tick of the open search's k-th picture, not the view's check state, so a
    // test proves the tick was written.
    int storedTick(int k) const { return controller.openSearchView().pictureAt(k)->ticked; }
    QListView &grid() { return *form->thumbnailGrid(); }
    QString file(int i) const
    {
        return sandbox.path() + QStringLiteral("/pictures/p") + QString::number(i) + QStringLiteral(".jpg");
    }

    // Declared in the derived fixture, so by C++ order it is destroyed before the ControllerParts
    // members it was built on.
    std::unique_ptr<PictureListWindow> form;
};

TEST_F(PictureListWindowTest, ThumbnailsShowTheirSizeOrThePlaceholderOnThePaleTopText)
{
    // Picture 2 is left without a file, so one cell has a size line and the other the placeholder.
    open(2, SearchKind::AnyPicture, 30, {2});
    ThumbnailShelf &shelf = form->thumbnails();
    // Thumbnails arrive from loader workers, so the test polls until both have an entry in the
    // shelf.
    ASSERT_TRUE(waitFor([&] { return shelf.find(file(1)) && shelf.find(file(2)); }));
    // The size line gives width, height and bit depth, here 64, 48 and 24 for the fixture JPEG.
    EXPECT_EQ(shelf.find(file(1))->bottomText, QStringLiteral("64x48x24b"));
    EXPECT_FALSE(shelf.find(file(1))->pixmap.isNull());
    EXPECT_EQ(shelf.find(file(2))->bottomText, QStringLiteral("0 x0 b"));
    EXPECT_TRUE(shelf.find(file(2))->pixmap.isNull());

    // Row 1 is picture 2, the one with no file.
    const QRect cell = grid().visualRect(controller.picturePages().index(1, 0));
    const QImage drawn = grid().viewport()->grab().toImage();
    // One pixel inside the border lands in the top text band, which keeps its pale fill even when
    // there is no picture.
    const QPoint inTopText = cell.topLeft() + QPoint(ThumbnailDelegate::kBorder + 1, ThumbnailDelegate::kBorder + 1);
    EXPECT_EQ(QColor(drawn.pixel(inTopText)), QColor(0xD0, 0xEF, 0xEF));
}

// A picture that is mostly see-through is drawn on a chequer: on the
// cell's own colour it looked like a missing thumbnail.
TEST_F(PictureListWindowTest, ASeeThroughPictureIsDrawnOnAChequer)
{
    QImage clear(64, 48, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // Picture 1 is listed as missing so that no JPEG is written; PNG bytes are written under its
    // .jpg name instead.
    makeSearch(1, SearchKind::AnyPicture, 30, {1});
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && clear.save(&buffer, "PNG"));
    sandbox.writeFile(QStringLiteral("pictures/p1.jpg"), png);
    form = std::make_unique<PictureListWindow>(controller);
    form->resize(700, 500);
    form->show();
    // The node from makeSearch is not kept, so the history's last search is opened.
    controller.openSearch(controller.searchHistory().lastSearch());
    ThumbnailShelf &shelf = form->thumbnails();
    // Waiting for a non-null pixmap, not just an entry, ensures the see-through image itself is
    // what gets drawn.
    ASSERT_TRUE(waitFor([&] { return shelf.find(file(1)) && !shelf.find(file(1))->pixmap.isNull(); }));

    const QRect cell = grid().visualRect(controller.picturePages().index(0, 0));
    const QImage drawn = grid().viewport()->grab().toImage();
    QSet<QRgb> colours;
    // Samples 21 pixels across the cell's centre row; a flat fill would give one colour, a chequer
    // at least two, none of them the base.
    for (int x = cell.center().x() - 10; x <= cell.center().x() + 10; ++x)
        colours.insert(drawn.pixel(x, cell.center().y()));
    EXPECT_FALSE(colours.contains(grid().palette().color(QPalette::Base).rgb()));
    EXPECT_GE(colours.size(), 2);
}

// At a larger font the cells widen to the size line instead of cutting it
// at both ends ("920x1080x24" was seen at 14 points).
TEST_F(PictureListWindowTest, AtALargerFontTheCellsHoldTheWholeSizeLine)
{
    open(1, SearchKind::AnyPicture);
    auto *delegate = qobject_cast<ThumbnailDelegate *>(grid().itemDelegate());
    ASSERT_NE(delegate, nullptr);
    // Three font sizes are tried; at 14 points the caption font is 0.85 of that, 11.9 points.
    for (const qreal points : {9.0, 14.0, 20.0}) {
        SCOPED_TRACE(points);
        QStyleOptionViewItem option;
        option.font.setPointSizeF(points);
        option.fontMetrics = QFontMetrics(option.font);
        QFont caption = option.font;
        caption.setPointSizeF(points * 0.85);
        // The widest size line expected is measured in the caption font; the cell less both
        // borders must hold it.
        const int line = QFontMetrics(caption).horizontalAdvance(QStringLiteral("1920x1200x24b"));
        EXPECT_GE(delegate->sizeHint(option, {}).width() - 2 * ThumbnailDelegate::kBorder, line);
        // The cell must also stay wide enough for the thumbnail itself plus both borders, whatever
        // the font.
        EXPECT_GE(delegate->sizeHint(option, {}).width(),
                  delegate->thumbnailSize().width() + 2 * ThumbnailDelegate::kBorder);
    }
}

// In a dark theme the size text under a thumbnail is drawn in the palette's
// text colour on its base, not in black; the name chip keeps its colour.
TEST_F(PictureListWindowTest, InADarkPaletteTheSizeTextTakesThePalettesText)
{
    open(1, SearchKind::AnyPicture, 30, {1});
    ThumbnailShelf &shelf = form->thumbnails();
    ASSERT_TRUE(waitFor([&] { return shelf.find(file(1)); }));
    QPalette dark = grid().palette();
    dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::Text, QColor(0x40, 0xE0, 0xF0));
    // The palette is changed after the thumbnail is in, and the grab below repaints with it.
    grid().setPalette(dark);

    const QRect cell = grid().visualRect(controller.picturePages().index(0, 0));
    const QImage drawn = grid().viewport()->grab().toImage();
    const int text = grid().fontMetrics().height();
    // The size text is taken as one font line high at the bottom of the cell, inside the border on
    // all sides.
    const QRect sizeText(cell.left() + ThumbnailDelegate::kBorder, cell.bottom() - ThumbnailDelegate::kBorder - text,
                         cell.width() - 2 * ThumbnailDelegate::kBorder, text);
    int inText = 0, black = 0;
    for (int y = sizeText.top(); y <= sizeText.bottom(); ++y) {
        for (int x = sizeText.left(); x <= sizeText.right(); ++x) {
            const QColor pixel(drawn.pixel(x, y));
            // Glyphs are blended with the base a little even at their
            // cores: near the text colour is enough.
            const QColor textColour = dark.color(QPalette::Text);
            // Each channel may differ by up to 24 from the text colour and still count as text.
            inText += std::abs(pixel.red() - textColour.red()) <= 24
                && std::abs(pixel.green() - textColour.green()) <= 24
                && std::abs(pixel.blue() - textColour.blue()) <= 24;
            // A pixel with lightness under 0x10 counts as black; any such pixel in the band fails
            // the test.
            black += pixel.lightness() < 0x10;
        }
    }
    EXPECT_GT(inText, 0);
    EXPECT_EQ(black, 0);
    const QPoint inTopText = cell.topLeft() + QPoint(ThumbnailDelegate::kBorder + 1, ThumbnailDelegate::kBorder + 1);
    // The top band keeps kTopTextBackground while the size text follows the palette.
    EXPECT_EQ(QColor(drawn.pixel(inTopText)), ThumbnailDelegate::kTopTextBackground);
}

TEST_F(PictureListWindowTest, CheckImageRowKeyAndSelectCommandsWriteTheTicks)
{
    open(3, SearchKind::Thumbnails);
    ASSERT_TRUE(controller.picturePages().checkBoxesShown());
    const ThumbnailDelegate &delegate = form->thumbnailDelegate();
    // Waits until row 1 is laid out, since the cell rectangle is invalid until then.
    ASSERT_TRUE(waitFor([&] { return grid().visualRect(controller.picturePages().index(1, 0)).isValid(); }));
    const QRect cell = grid().visualRect(controller.picturePages().index(1, 0));
    // Five pixels into the cell and five below the check image's top, inside the check image.
    const QPoint onCheck = cell.topLeft() + QPoint(5, delegate.checkImageTop() + 5);

    // A left press on the check image ticks the row and a right press unticks it, both written to
    // the store.
    QTest::mousePress(grid().viewport(), Qt::LeftButton, {}, onCheck);
    EXPECT_EQ(storedTick(1), 1);
    QTest::mousePress(grid().viewport(), Qt::RightButton, {}, onCheck);
    EXPECT_EQ(storedTick(1), 0);
    // Just beside the check image: a selection, no tick.
    QTest::mousePress(grid().viewport(), Qt::LeftButton, {}, onCheck + QPoint(12, 0));
    EXPECT_EQ(storedTick(1), 0);

    // "S" in the list toggles the selected row.
    form->pictureList()->setCurrentIndex(controller.picturePages().index(2, 0));
    QTest::keyClick(form->pictureList(), Qt::Key_S);
    EXPECT_EQ(storedTick(2), 1);
    QTest::keyClick(form->thumbnailGrid(), Qt::Key_S);
    EXPECT_EQ(storedTick(2), 0);

    // Select acts only while the picture list has the focus.
    form->setPictureListFocus(false);
    // With the list not focused Select changes nothing; focused, Select(true) ticks and
    // Select(false) unticks.
    form->Select(true);
    EXPECT_EQ(storedTick(2), 0);
    form->setPictureListFocus(true);
    form->Select(true);
    EXPECT_EQ(storedTick(2), 1);
    form->Select(false);
    EXPECT_EQ(storedTick(2), 0);

    // Rows with ticks are dragged out as their files only, never to the
    // history's "Deleted".
    const std::unique_ptr<QMimeData> dragged(
        controller.pictureItemModel()->mimeData({controller.picturePages().index(2, 0)}));
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(dragged->urls(), QList<QUrl>{QUrl::fromLocalFile(file(3))});
    EXPECT_FALSE(dragged->hasFormat(PicturePageModel::pictureRowsMimeType()));
}

TEST_F(PictureListWindowTest, PageBoxRefusesWhatIsNoPage)
{
    // 61 pictures at 30 per page make three pages, the last holding one row.
    open(61, SearchKind::AnyPicture, 30);
    PagingBar &bar = *form->pagingBar();
    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.pageBox()->count(), 3);
    EXPECT_EQ(bar.pageBox()->currentText(), QStringLiteral("1"));

    // Text, zero, a negative, a page beyond the last and an empty box are each refused, leaving
    // both box and page at 1.
    for (const char *refused : {"abc", "0", "-2", "4", ""}) {
        bar.pageBox()->setEditText(QString::fromLatin1(refused));
        bar.goButton()->click();
        EXPECT_EQ(bar.pageBox()->currentText(), QStringLiteral("1")) << refused;
        EXPECT_EQ(controller.picturePages().currentPage(), 1) << refused;
    }
    bar.pageBox()->setEditText(QStringLiteral("3"));
    bar.goButton()->click();
    EXPECT_EQ(controller.picturePages().currentPage(), 3);
    EXPECT_EQ(controller.picturePages().rowCount(), 1);
    // Previous from page 3 goes to 2, and the box follows the page.
    bar.previousButton()->click();
    EXPECT_EQ(bar.pageBox()->currentText(), QStringLiteral("2"));
    bar.firstButton()->click();
    EXPECT_EQ(controller.picturePages().currentPage(), 1);
}

TEST_F(PictureListWindowTest, PageSwitchDropsThumbnailsOfThePageLeft)
{
    Gate gate;
    // The search starts empty with five pictures per page, so pictures added later fill two pages.
    open(0, SearchKind::AnyPicture, 5);
    // Each loader worker passes through the gate before loading, so the test decides when workers
    // may go on.
    form->thumbnails().loader().setWorkerHook([&](const QString &) { gate.pass(); });
    // Ten pictures arrive; the workers are held on the first page's.
    for (int i = 1; i <= 10; ++i) {
        sandbox.writeFile(QStringLiteral("pictures/p") + QString::number(i) + QStringLiteral(".jpg"),
                          FixtureJpeg(64, 48, quint32(i)));
        PictureRecord r;
        r.originalName = "p" + QByteArray::number(i) + ".jpg";
        r.pictureName = QString::fromLatin1(r.originalName);
        r.diskDirectory = sandbox.path() + QStringLiteral("/pictures/");
        // The id returned by the store is kept in the record handed to the page model.
        r.id = ControllerTestAccess::searchStore(controller).appendPicture(r, "pair|0|0|0|0|*#page|");
        // Announced after its commit, as the crawl does.
        ControllerTestAccess::searchStore(controller).commitGroup();
        ControllerTestAccess::picturePages(controller).addNewestPicture(r);
    }
    // Ten pictures at five per page leave the model showing page 2.
    ASSERT_EQ(controller.picturePages().currentPage(), 2);
    controller.showPicturePage(PageCommand::First);
    // Back on page 1, the test waits until a worker is held on one of its files.
    ASSERT_TRUE(waitFor([&] { return gate.held() >= 1; }));
    // The page changes while that worker is still held, then the gate opens and all workers
    // finish.
    form->pagingBar()->nextButton()->click();
    gate.open();
    ASSERT_TRUE(form->thumbnails().loader().waitForWorkers(20000));
    ASSERT_TRUE(waitFor([&] {
        for (int i = 6; i <= 10; ++i)
            if (!form->thumbnails().find(file(i)))
                return false;
        return true;
    }));
    // Only page 2's five thumbnails remain; page 1's are dropped, even those whose workers
    // finished after the switch.
    EXPECT_EQ(form->thumbnails().size(), 5);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(form->thumbnails().find(file(i)), nullptr) << i;
}

TEST_F(PictureListWindowTest, DraggedRowCarriesItsPictureAndDeletingItIsRefusedDuringASearch)
{
    open(2, SearchKind::AnyPicture);
    EXPECT_TRUE(form->pictureList()->dragEnabled());
    const PicturePageModel &pages = controller.picturePages();
    std::unique_ptr<QMimeData> dragged(pages.mimeData({pages.index(1, 0)}));
    ASSERT_TRUE(dragged);
    // The row format carries the record's id as decimal text.
    EXPECT_EQ(dragged->data(PicturePageModel::pictureRowsMimeType()), QByteArray::number(pages.recordAt(1)->id));
    // A file manager takes it as the picture's file, from either view.
    EXPECT_EQ(dragged->urls(), QList<QUrl>{QUrl::fromLocalFile(file(2))});
    EXPECT_TRUE(form->thumbnailGrid()->dragEnabled());

    form->pictureList()->setCurrentIndex(pages.index(1, 0));
    // While this phase runs, deleting is refused with a warning and the picture count stays at 2.
    ControllerTestAccess::state(controller).phase.begin(false);
    form->deleteDraggedPicture();
    EXPECT_EQ(prompts.warnings, QStringList{QStringLiteral("Cannot delete an item while downloading.")});
    EXPECT_EQ(controller.openSearchView().pictureCount(), 2);

    ControllerTestAccess::state(controller).phase.ended();
    form->deleteDraggedPicture();
    // Once the phase has ended the same call deletes the record and its file, and the current row
    // moves to 0.
    EXPECT_EQ(controller.openSearchView().pictureCount(), 1);
    EXPECT_FALSE(QFile::exists(file(2)));
    EXPECT_EQ(form->currentRow(), 0);
}

// The two windows meet only in the main window: a row dragged from the
// list and dropped on the history's "Deleted" deletes that picture.
TEST_F(PictureListWindowTest, RowDroppedOnDeletedOfTheMainWindowsHistoryDeletesItsPicture)
{
    SearchHistoryNode *node = makeSearch(2, SearchKind::AnyPicture, 30);
    ProgramWindows windows = createProgramWindows(controller);
    controller.openSearch(node);
    PictureListWindow &list = *windows.mainWindow->pictureListWindow();
    const PicturePageModel &pages = controller.picturePages();
    list.pictureList()->setCurrentIndex(pages.index(1, 0));
    std::unique_ptr<QMimeData> dragged(pages.mimeData({pages.index(1, 0)}));

    SearchHistoryTree &tree = *windows.mainWindow->historyWindow()->historyTree();
    // The drop point is the centre of the Deleted root as the tree shows it.
    const QPoint deleted = tree.visualRect(tree.viewIndexOf(controller.searchHistory().deletedRoot())).center();
    // Enter, move and drop are sent in the order a real drag delivers them, all carrying the same
    // mime data.
    QDragEnterEvent enter(deleted, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &enter);
    QDragMoveEvent move(deleted, Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &move);
    QDropEvent drop(QPointF(deleted), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &drop);

    // The tree acts once the drag has ended, from the event loop.
    ASSERT_TRUE(waitFor([&] { return controller.openSearchView().pictureCount() == 1; }));
    EXPECT_FALSE(QFile::exists(file(2)));
    // Picture 1, which was not dragged, keeps its file.
    EXPECT_TRUE(QFile::exists(file(1)));
}

// The list drives the Picture window through the main window: a chosen row
// is shown, and a Picture window turned on again shows the row selected
// while it was away.
TEST_F(PictureListWindowTest, ChosenRowsReachThePictureWindowAlsoWhenItComesBack)
{
    SearchHistoryNode *node = makeSearch(3, SearchKind::AnyPicture, 30);
    ProgramWindows windows = createProgramWindows(controller);
    controller.openSearch(node);
    MainWindow &main = *windows.mainWindow;
    PictureListWindow &list = *main.pictureListWindow();
    QList<QString> shown;
    // Every path the show request sends is recorded, in order.
    QObject::connect(&main.pictureShowRequest(), &PictureShowRequest::showCurrentPicture,
                     [&shown](const QString &path) { shown << path; });

    // Choosing row 1 sends p2's path.
    list.pictureList()->setCurrentIndex(controller.picturePages().index(1, 0));
    ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.last(), file(2));

    main.menu().showPictureWindow->trigger(); // off: the selection no longer drives it
    list.pictureList()->setCurrentIndex(controller.picturePages().index(2, 0));
    // With the Picture window off, the current path stays p2 though row 2 is now chosen.
    EXPECT_EQ(main.pictureShowRequest().currentPicturePath(), file(2));
    main.menu().showPictureWindow->trigger(); // on again
    // Turning the window on again sends the row chosen while it was off, p3.
    ASSERT_TRUE(waitFor([&] { return shown.last() == file(3); }));
}

TEST_F(PictureListWindowTest, EditMenuActsOnThePictureList)
{
    SearchHistoryNode *node = makeSearch(3, SearchKind::Thumbnails, 30);
    ProgramWindows windows = createProgramWindows(controller);
    controller.openSearch(node);
    PictureListWindow &list = *windows.mainWindow->pictureListWindow();
    const MainMenu &menu = windows.mainWindow->menu();

    list.pictureList()->setCurrentIndex(controller.picturePages().index(1, 0));
    EXPECT_TRUE(menu.selectPicture->isEnabled());
    EXPECT_TRUE(menu.selectAllPictures->isEnabled());
    // Delete current stays disabled here though a row is chosen.
    EXPECT_FALSE(menu.deleteCurrent->isEnabled());

    // Select all ticks every row, checked in the store for all three.
    menu.selectAllPictures->trigger();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(storedTick(k), 1) << k;
    menu.unselectPicture->trigger();
    EXPECT_EQ(storedTick(1), 0);
    // The first row's web directory holds p1 and p3.
    list.pictureList()->setCurrentIndex(controller.picturePages().index(0, 0));
    // All ticks are cleared first, so only the same-directory command's ticks remain.
    menu.unselectAllPictures->trigger();
    menu.selectSameWebDirectory->trigger();
    EXPECT_EQ(storedTick(0), 1);
    EXPECT_EQ(storedTick(1), 0);
    EXPECT_EQ(storedTick(2), 1);
    menu.unselectSameWebDirectory->trigger();
    EXPECT_EQ(storedTick(2), 0);

    // The selected disk directory is the folder makeSearch wrote every picture to.
    EXPECT_EQ(list.selectedDiskDirectory(), sandbox.path() + QStringLiteral("/pictures/"));
}

} // namespace

namespace {
// The Delete key moves the picture to the desktop's trash (in the sandbox's
// data home); Ctrl+Z brings the file and its row back, once.
TEST_F(PictureListWindowTest, DeleteMovesThePictureToTheTrashAndCtrlZBringsItBack)
{
    SearchHistoryNode *node = makeSearch(3, SearchKind::AnyPicture, 30);
    ProgramWindows windows = createProgramWindows(controller);
    MainWindow &main = *windows.mainWindow;
    // The main window is shown and made active so the Ctrl+Z key sent to it below is handled as a
    // shortcut.
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    controller.openSearch(node);
    PictureListWindow &list = *main.pictureListWindow();
    const QAction *undo = main.menu().undoDelete;
    EXPECT_FALSE(undo->isEnabled());

    main.setViewMode(0);
    list.pictureList()->setFocus();
    list.pictureList()->setCurrentIndex(controller.picturePages().index(1, 0));
    QTest::keyClick(list.pictureList(), Qt::Key_Delete);

    // The trashed file and its .trashinfo follow the freedesktop trash layout under the sandbox's
    // data home.
    const QString trashed = sandbox.dataHome() + QStringLiteral("/Trash/files/p2.jpg");
    EXPECT_EQ(controller.openSearchView().pictureCount(), 2);
    EXPECT_FALSE(QFile::exists(file(2)));
    EXPECT_TRUE(QFile::exists(trashed));
    EXPECT_TRUE(QFile::exists(sandbox.dataHome() + QStringLiteral("/Trash/info/p2.jpg.trashinfo")));
    // After the delete the undo action is enabled and named after the file.
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(undo->text().contains(QStringLiteral("p2.jpg")));
    EXPECT_TRUE(main.statusPanel()->statusText().contains(QStringLiteral("trash")));

    // Ctrl+Z brings back both the file and its record, and empties the trash entries.
    QTest::keyClick(&main, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(controller.openSearchView().pictureCount(), 3);
    EXPECT_TRUE(QFile::exists(file(2)));
    EXPECT_FALSE(QFile::exists(trashed));
    EXPECT_FALSE(QFile::exists(sandbox.dataHome() + QStringLiteral("/Trash/info/p2.jpg.trashinfo")));
    // Undo is disabled again after one use, so a delete can be undone once.
    EXPECT_FALSE(undo->isEnabled());
    QStringList names;
    // The row list is read back from the page model so the restored p2.jpg is checked among the
    // shown rows.
    for (int row = 0; row < controller.picturePages().rowCount(); ++row)
        names << controller.picturePages().recordAt(row)->pictureName;
    EXPECT_TRUE(names.contains(QStringLiteral("p2.jpg"))) << names.join(' ').toStdString();
    EXPECT_TRUE(prompts.warnings.isEmpty()) << prompts.warnings.join('\n').toStdString();
}
} // namespace
