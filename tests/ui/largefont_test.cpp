// Every dialog at a large font in a dark Fusion palette: laid out to its
// contents, nothing cut and nothing over anything else.
#include "support/controllerparts.h"
#include "support/waitfor.h"
#include "tools/downloaddialog.h"
#include "tools/substringseditor.h"
#include "ui/aboutdialog.h"
#include "ui/addtofavoritedialog.h"
#include "ui/destinationdialog.h"
#include "ui/favoritesfolder.h"
#include "ui/geturldialog.h"
#include "ui/newpathdialog.h"
#include "ui/optionsdialog.h"
#include "ui/organizefavoritesdialog.h"
#include "search/steps/slotgaugestate.h"
#include "store/runrecord.h"
#include "ui/elidedlabel.h"
#include "ui/mainwindow.h"
#include "ui/programwindows.h"
#include "ui/progresspanel.h"
#include "ui/slotgaugebar.h"
#include "ui/statusbar.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QDir>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Widgets whose insides are their own business: their children are not
// laid out by us.
bool ownsItsInsides(const QWidget *widget)
{
    // These widget kinds place their own child widgets, so layoutFaults checks them but does not
    // descend into them.
    return qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget)
        || qobject_cast<const QAbstractScrollArea *>(widget) || qobject_cast<const QTabBar *>(widget)
        || qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget);
}

// A text that needs more room than it has is cut.
bool isCut(const QWidget *widget)
{
    // Only these kinds and labels are checked for cut text; any other widget is never reported as
    // cut.
    const bool text = qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
    const auto *label = qobject_cast<const QLabel *>(widget);
    // A one-line label with text and no pixmap is cut when narrower or lower than its minimum size
    // hint; wrapped or picture labels fall through and, not being a text kind, count as whole.
    if (label && !label->wordWrap() && !label->text().isEmpty() && label->pixmap().isNull())
        return widget->width() < label->minimumSizeHint().width()
            || widget->height() < label->minimumSizeHint().height();
    if (!text)
        return false;
    // For the text kinds the minimum size hint is the room the text needs: a button hinting 80×30
    // but given 76×30 is cut.
    const QSize needed = widget->minimumSizeHint();
    return widget->width() < needed.width() || widget->height() < needed.height();
}

// Each fault as "Parent > child: what".
QStringList layoutFaults(QWidget *parent)
{
    QStringList faults;
    QList<QWidget *> shown;
    // Only direct, visible children that are not windows count at this level; deeper ones are
    // reached by the recursion below.
    for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !child->isWindow())
            shown << child;
    // The parent's object name, or its class name when unnamed, heads each fault text.
    const QString where =
        parent->objectName().isEmpty() ? QLatin1String(parent->metaObject()->className()) : parent->objectName();
    for (int i = 0; i < shown.size(); ++i) {
        QWidget *child = shown[i];
        const QString name = QStringLiteral("%1 > %2 %3")
                                 .arg(where, QLatin1String(child->metaObject()->className()), child->objectName());
        // A stacked page or a scrolled area may be larger than its room.
        const bool scrolled =
            qobject_cast<QStackedWidget *>(parent) || parent->objectName() == "qt_scrollarea_viewport";
        // child->geometry() is in parent coordinates and rect() starts at the origin, so both
        // rectangles share one frame.
        if (!scrolled && !parent->rect().contains(child->geometry()))
            faults << name + QStringLiteral(": outside its parent");
        if (isCut(child))
            faults << name + QStringLiteral(": text cut");
        // Each pair of siblings is compared once, j starting after i, so an overlap is reported on
        // the earlier child only; rectangles that merely touch do not intersect.
        for (int j = i + 1; j < shown.size(); ++j)
            if (child->geometry().intersects(shown[j]->geometry()))
                faults << name + QStringLiteral(": over ") + shown[j]->objectName() + QLatin1Char(' ')
                        + QLatin1String(shown[j]->metaObject()->className());
        // Every other child is descended into, so the faults cover the whole tree, each nested
        // fault headed by its own parent's name.
        if (!ownsItsInsides(child))
            faults << layoutFaults(child);
    }
    return faults;
}

class LargeFont : public ::testing::Test, protected ControllerParts
{
protected:
    // Runs once for the suite: saves the application's style name, palette and font, then sets
    // Fusion, a dark palette and a 14 point font; TearDownTestSuite restores the saved ones so
    // later suites see the old look.
    static void SetUpTestSuite()
    {
        // The name, not the style object, is kept, because setStyle replaces the style;
        // TearDownTestSuite makes a new one from the name.
        s_style = QApplication::style()->name();
        s_palette = QApplication::palette();
        s_font = QApplication::font();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Base, QColor(0x23, 0x23, 0x23));
        dark.setColor(QPalette::Text, Qt::white);
        dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::ButtonText, Qt::white);
        QApplication::setPalette(dark);
        // Only the point size changes; family and other attributes stay those of the saved font.
        QFont font = QApplication::font();
        font.setPointSize(14);
        QApplication::setFont(font);
    }
    static void TearDownTestSuite()
    {
        QApplication::setFont(s_font);
        QApplication::setPalette(s_palette);
        QApplication::setStyle(QStyleFactory::create(s_style));
    }

    // Shows the dialog and gives its faults.
    QStringList faultsOf(QDialog &dialog)
    {
        // The dialog is shown, exposed and its posted events delivered before geometries are read,
        // so layout has settled; faultsOf shows the same dialog again for each options page.
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QCoreApplication::sendPostedEvents();
        return layoutFaults(&dialog);
    }

    static inline QString s_style;
    static inline QPalette s_palette;
    static inline QFont s_font;
};

TEST_F(LargeFont, EveryDialogIsLaidOutToItsContents)
{
    // Started first, since the options dialog is given the controller's parameters and settings.
    controller.startUp(sandbox.dataHome());
    const QString root = sandbox.path() + QStringLiteral("/Favorites");
    // Created so FavoritesFolder has a directory in the sandbox to work on.
    QDir().mkpath(root);
    FavoritesFolder favorites(root);
    OptionsSession session;

    // Owned by the vector, so every dialog is destroyed at the end of the test even when an
    // expectation fails.
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.push_back(std::make_unique<OptionsDialog>(controller.searchParameters(), controller.systemSettings(),
                                                      session, 123456789));
    dialogs.push_back(
        std::make_unique<SubstringsEditor>(controller, [] { return QStringLiteral("https://example.test/"); }));
    dialogs.push_back(std::make_unique<AboutDialog>(QStringLiteral("https://lumora.brackwell.example/")));
    dialogs.push_back(std::make_unique<GetUrlDialog>(favorites));
    dialogs.push_back(std::make_unique<DestinationDialog>(favorites));
    dialogs.push_back(std::make_unique<NewPathDialog>(prompts));
    dialogs.push_back(std::make_unique<OrganizeFavoritesDialog>(favorites, prompts));
    dialogs.push_back(std::make_unique<AddToFavoriteDialog>(favorites, prompts, QStringLiteral("A page"),
                                                            QByteArray("https://example.test/")));
    dialogs.push_back(std::make_unique<DownloadDialog>(QStringLiteral("https://example.test/gallery/")));
    for (auto &dialog : dialogs) {
        SCOPED_TRACE(dialog->metaObject()->className());
        // The options dialog is checked once per page: setting the current row of PageList
        // switches the page, and each page's faults are reported with its number.
        if (auto *options = qobject_cast<OptionsDialog *>(dialog.get())) {
            // Every page of it.
            auto *list = options->findChild<QListWidget *>(QStringLiteral("PageList"));
            for (int page = 0; page < OptionsDialog::kPageCount; ++page) {
                list->setCurrentRow(page);
                const QStringList faults = faultsOf(*dialog);
                EXPECT_TRUE(faults.isEmpty()) << "page " << page << ":\n" << faults.join('\n').toStdString();
            }
            // Skips the hide below, so the options dialog stays shown until the vector destroys
            // it.
            continue;
        }
        const QStringList faults = faultsOf(*dialog);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        // Hidden before the next dialog is shown.
        dialog->hide();
    }
}

// The main window on a 1366x768 screen during a busy run: every part of the
// status bar shows whole, and the status text keeps room of its own without
// taking the room of the others.
TEST_F(LargeFont, TheStatusBarOfABusyRunFitsA1366WideWindow)
{
    controller.startUp(sandbox.dataHome());
    ProgramWindows windows = createProgramWindows(controller);
    MainWindow &window = *windows.mainWindow;
    // showNormal so the window is not maximised and the resize below takes effect.
    window.showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The screen's width, less the frame a window manager draws.
    window.move(0, 0);
    // The frame's width is frameGeometry width less the client width: with 8 pixels of frame the
    // client gets 1358, so the framed window is 1366 wide.
    window.resize(1366 - (window.frameGeometry().width() - window.width()), 700);

    StatusBar &bar = *window.statusPanel();
    // Large counts give the counters their widest text, as in a long busy run.
    SearchCounts counts;
    counts.pagesWaiting = 1634;
    counts.picturesWaiting = 261;
    counts.picturesSaved = 10412;
    counts.picturesFailed = 23;
    counts.picturesDuplicated = 31;
    counts.addressesRefused = 12;
    counts.addressesSkipped = 4;
    counts.pagesRead = 930;
    bar.setRunGoesOn(true);
    bar.setStatus(window.style()->standardIcon(QStyle::SP_ArrowDown),
                  QStringLiteral("Thread5 downloading https://pictures.example.test/gallery/2024/page-12.html"));
    bar.showCounts(counts);
    bar.setSpeedText(QStringLiteral("1234 k/s"));
    bar.setTimesText(QStringLiteral("01:12:34|12:23:45"));
    SlotGaugeState gauge;
    gauge.visible = true;
    gauge.progress = 40;
    // Every slot from 1 to kSlotCount gets a visible gauge at 40, so the bar has all its parts to
    // fit.
    for (int slot = 1; slot <= StatusBar::kSlotCount; ++slot)
        bar.showSlotGauge(slot, gauge);
    // The bar takes what it was told at its pace.
    QWidget *parts = bar.findChild<QWidget *>(QStringLiteral("ProgressParts"));
    ASSERT_TRUE(parts);
    // The bar applies updates at its own pace; this waits until the remaining label shows and
    // gauge 8 is no longer explicitly hidden.
    ASSERT_TRUE(waitFor([&] { return bar.remainingLabel()->isVisible() && !bar.gauge(8)->isHidden(); }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    SCOPED_TRACE(QStringLiteral("bar %1 wide").arg(bar.width()).toStdString());
    // What shows of the parts at the right is what they want: nothing cut
    // at the bar's right edge.
    const QRect shown(parts->parentWidget()->mapTo(&bar, QPoint()), parts->parentWidget()->size());
    EXPECT_LE(shown.right(), bar.contentsRect().right());
    EXPECT_GE(shown.width(), parts->sizeHint().width())
        << "the parts want " << parts->sizeHint().width() << ", have " << shown.width();
    const QStringList faults = layoutFaults(parts);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    // The status text has room of its own, and leaves the parts theirs.
    EXPECT_GE(bar.statusLabel()->width(), 150);
    EXPECT_LT(bar.statusLabel()->width(), bar.width() / 2);
    // The counters and the time remaining stay; what gave way comes back
    // on a wider screen.
    EXPECT_TRUE(bar.progressPanel()->isVisible());
    EXPECT_TRUE(bar.remainingLabel()->isVisible());
    // At this width gauge 8 is the part that gives way; the checks after the resize expect it
    // back.
    EXPECT_FALSE(bar.gauge(8)->isVisible());
    // At 1920 wide, posted events and the event loop run so the bar lays itself out again before
    // its parts are checked.
    window.resize(1920, 700);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    for (QWidget *part : {static_cast<QWidget *>(bar.gauge(8)), static_cast<QWidget *>(bar.speedLabel()),
                          static_cast<QWidget *>(bar.elapsedLabel())})
        EXPECT_TRUE(part->isVisible()) << part->objectName().toStdString();
    EXPECT_TRUE(layoutFaults(parts).isEmpty());
}

} // namespace
