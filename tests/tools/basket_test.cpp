/*
 * Drives the basket window, the URL bar, the download dialogs and the substrings editor of a
 * started program through synthetic drops and menu actions, then checks what the controller holds.
 * BasketTest starts the controller, sandbox and registry taken from ControllerParts, then builds
 * the windows. It replaces the browser lookup with a lambda that counts its calls and returns
 * browserAddresses, so a test can tell whether the basket asked the browsers. BasketSearch adds a
 * local FixtureSite so that a chosen download runs a real search. deleteClosedWindows flushes
 * pending deletions so closed dialogs are gone before downloadDialogs is checked.
 */
#include "fixturesite.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "search/controller/controller.h"
#include "settings/settingsstore.h"
#include "support/controllerparts.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"
#include "support/waitfor.h"
#include "tools/basketwindow.h"
#include "tools/downloaddialog.h"
#include "tools/substringseditor.h"
#include "ui/mainmenu.h"
#include "ui/mainwindow.h"
#include "ui/programwindows.h"
#include "ui/urlbar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Carries only a plain-text format and no URI list. The caller owns the result and hands it to
// dropOn by reference.
std::unique_ptr<QMimeData> textDrop(const QString &text)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setText(text);
    return mime;
}

// A drag that enters the widget and is let go there, as the desktop
// delivers it; true when the widget took the drop.
bool dropOn(QWidget *target, const QMimeData &mime)
{
    // The drop lands at the widget's centre so its position falls inside the widget.
    const QPoint at(target->width() / 2, target->height() / 2);
    const Qt::DropActions offered = Qt::CopyAction | Qt::LinkAction;
    QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A refused enter means the widget never receives the drop, as with a real drag, so the
    // function returns false here.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

void deleteClosedWindows()
{
    // Delivers only the pending DeferredDelete events, so objects queued for deletion are
    // destroyed before the next check without running the whole event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class BasketTest : public ::testing::Test, protected ControllerParts
{
protected:
    void start()
    {
        controller.startUp(sandbox.dataHome());
        windows = createProgramWindows(controller);
        // This must follow createProgramWindows. The finder reads browserAddresses each time it is
        // called, so a test may fill the list after start.
        basket().setBrowserAddressFinder([this] {
            ++lookups;
            return browserAddresses;
        });
    }
    BasketWindow &basket() { return *windows.basket; }
    MainWindow &window() { return *windows.mainWindow; }
    QComboBox *urlBox() { return window().urlBar()->urlBox(); }
    QStringList dialogAddresses()
    {
        QStringList addresses;
        for (const DownloadDialog *dialog : basket().downloadDialogs())
            addresses.append(dialog->address());
        return addresses;
    }
    // The marker on the basket and the indicator in the URL bar agree.
    bool substringsShown()
    {
        // The agreement between the two indicators is checked as a side effect on every call.
        EXPECT_EQ(basket().substringsMarker()->isVisible(), window().urlBar()->substringsFaceOn());
        return window().urlBar()->substringsFaceOn();
    }

    ProgramWindows windows;
    QStringList browserAddresses;
    int lookups = 0;
};

TEST_F(BasketTest, AnAddressOpensTheChoiceAndAnythingElseBecomesTheSubstrings)
{
    start();
    const QString address = "http://127.0.0.1:8757/gallery/cats.html";
    // A bare address opens one download dialog and needs no browser lookup.
    ASSERT_TRUE(dropOn(&basket(), *textDrop(address)));
    EXPECT_EQ(dialogAddresses(), QStringList{address});
    EXPECT_FALSE(substringsShown());
    EXPECT_EQ(lookups, 0);
    DownloadDialog *dialog = basket().downloadDialogs().value(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Download");
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(dialog->thumbnailsOnlyChoice()->isChecked());
    EXPECT_EQ(dialog->thumbnailsOnlyChoice()->text(), "thumbnails only");
    EXPECT_EQ(dialog->anyPictureChoice()->text(), "any picture that meets your requirements");

    // With a blank it is text; no browser shows a page: substrings only.
    ASSERT_TRUE(dropOn(&basket(), *textDrop(address + " cats")));
    // With a blank after the address the drop is treated as text. The browser lookup runs once,
    // and because the stub returns no addresses, no dialog is added.
    EXPECT_EQ(controller.searchExtras().substringLines, QStringList{address + " cats"});
    EXPECT_TRUE(substringsShown());
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(dialogAddresses().size(), 1);

    // "Clea&r substrings" of the basket's menu.
    basket().menu().clearSubstrings->trigger();
    EXPECT_TRUE(controller.substringText().isEmpty());
    EXPECT_FALSE(substringsShown());

    // A drop of nothing changes nothing.
    dropOn(&basket(), *textDrop(QString()));
    EXPECT_FALSE(substringsShown());
    EXPECT_EQ(lookups, 1);
}

TEST_F(BasketTest, ATextSelectionOffersTheFrontBrowsersAddress)
{
    start();
    browserAddresses = {"http://127.0.0.1:8757/index.html", "http://127.0.0.1:8757/other.html"};
    ASSERT_TRUE(dropOn(&basket(), *textDrop("Red car near the river\n\nSecond line of text")));
    // The blank line between the paragraphs does not become a substring line, while substringText
    // keeps the exact spacing the controller builds.
    EXPECT_EQ(controller.searchExtras().substringLines, (QStringList{"Red car near the river", "Second line of text"}));
    EXPECT_EQ(controller.substringText(), " Red car near the river Second line of text  ");
    // Every browser address is kept in lbIEURL, but only the first one opens a dialog.
    EXPECT_EQ(basket().lbIEURL(), browserAddresses);
    EXPECT_EQ(dialogAddresses(), QStringList{browserAddresses[0]});

    // A drop that names its page needs no look at the browsers.
    QMimeData named;
    named.setText("Red car");
    named.setData("text/uri-list", "http://127.0.0.1:8757/named.html\r\n");
    named.setData("text/plain", "Red car");
    ASSERT_TRUE(dropOn(&basket(), named));
    // lookups is still 1 from the first drop, because the URI list supplied the page.
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(dialogAddresses(), (QStringList{browserAddresses[0], "http://127.0.0.1:8757/named.html"}));
}

TEST_F(BasketTest, TheUrlBoxTakesAnAddressAndTheIndicatorTakesText)
{
    start();
    urlBox()->setEditText("http://127.0.0.1/typed.html");
    QMimeData link;
    link.setData("text/uri-list", "http://127.0.0.1:8757/gallery/cats.html\r\n");
    link.setText("http://127.0.0.1:8757/gallery/cats.html");
    // Dropping a link on the URL box replaces the typed text and starts no search.
    ASSERT_TRUE(dropOn(urlBox(), link));
    EXPECT_EQ(urlBox()->currentText(), "http://127.0.0.1:8757/gallery/cats.html");
    EXPECT_FALSE(controller.state().phase.running());

    // Text that is no address leaves the box as it is.
    dropOn(urlBox(), *textDrop("just words"));
    EXPECT_EQ(urlBox()->currentText(), "http://127.0.0.1:8757/gallery/cats.html");
    EXPECT_FALSE(substringsShown());

    // The indicator panel takes text as substrings: "one\r\n" splits into "one" and an empty last
    // line, the URL box keeps its address, and no browser is asked.
    ASSERT_TRUE(dropOn(window().urlBar()->indicatorPanel(), *textDrop("one\r\n")));
    EXPECT_EQ(controller.searchExtras().substringLines, (QStringList{"one", ""}));
    EXPECT_TRUE(substringsShown());
    EXPECT_EQ(urlBox()->currentText(), "http://127.0.0.1:8757/gallery/cats.html");
    EXPECT_EQ(lookups, 0);
}

TEST_F(BasketTest, MenuItemsAndShowingTheBasket)
{
    start();
    const BasketMenu &m = basket().menu();
    QStringList captions;
    for (const QAction *a : m.contextMenu->actions())
        captions.append(a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(
        captions,
        (QStringList{"&Run", "&Continue", "&Stop", "-", "Clea&r substrings", "&Display basket window", "-", "&Exit"}));
    QStringList run;
    for (const QAction *a : m.runMenu->menu()->actions())
        run.append(a->text());
    EXPECT_EQ(run, (QStringList{"Get &any picture", "Get &thumbnails", "Get &big size pictures"}));
    EXPECT_TRUE(m.runMenu->isEnabled());
    // Before any search, big pictures, Continue and Stop are disabled while the Run submenu is
    // enabled.
    EXPECT_FALSE(m.getBigPictures->isEnabled());
    EXPECT_FALSE(m.continueSearch->isEnabled());
    EXPECT_FALSE(m.stopSearch->isEnabled());
    EXPECT_TRUE(m.showBasketWindow->isChecked());

    ASSERT_TRUE(basket().isVisible());
    m.showBasketWindow->trigger();
    EXPECT_FALSE(basket().isVisible());
    EXPECT_FALSE(window().menu().showBasket->isChecked());
    // After hiding, the basket's own item still reads checked, while the main menu's showBasket
    // item does not.
    EXPECT_TRUE(m.showBasketWindow->isChecked());
    // Written at once, not only at exit.
    EXPECT_EQ(registry.value(SettingsStore::kSettingsKey, "bwindow"), QByteArray("0"));
    window().menu().showBasket->trigger();
    EXPECT_TRUE(basket().isVisible());
    EXPECT_EQ(registry.value(SettingsStore::kSettingsKey, "bwindow"), QByteArray("1"));
}

TEST_F(BasketTest, TheEditorEditsTheLinesForTheAddressInTheUrlBox)
{
    start();
    SubstringsEditor &editor = *windows.substringsEditor;
    QList<QUrl> opened;
    // The opener is replaced so that openStartPage records the page instead of opening a browser.
    editor.setPageOpener([&opened](const QUrl &page) { opened.append(page); });
    urlBox()->setEditText("http://127.0.0.1/start.html");
    // This acts as if "one\r\n" had been dropped, giving the lines "one" and "".
    controller.setDroppedSubstrings("one\r\n");

    editor.show();
    EXPECT_EQ(editor.addressLabel()->text(), "http://127.0.0.1/start.html");
    // The dropped lines, the empty last one too.
    EXPECT_EQ(editor.substringsEdit()->toPlainText(), "one\n");
    editor.openStartPage();
    EXPECT_EQ(opened, QList<QUrl>{QUrl("http://127.0.0.1/start.html")});

    // Whitespace-only clipboard text leaves the box unchanged, while real text replaces the box's
    // contents rather than adding to them.
    QGuiApplication::clipboard()->setText("   ");
    editor.pasteFromClipboard();
    EXPECT_EQ(editor.substringsEdit()->toPlainText(), "one\n");
    QGuiApplication::clipboard()->setText("red\ncar");
    editor.pasteFromClipboard();
    EXPECT_EQ(editor.substringsEdit()->toPlainText(), "red\ncar");
    // "&Cancel" keeps what was set.
    editor.reject();
    EXPECT_EQ(controller.searchExtras().substringLines, (QStringList{"one", ""}));

    editor.show();
    editor.substringsEdit()->setPlainText("a\nb\n");
    editor.applySubstrings();
    EXPECT_FALSE(editor.isVisible());
    // Unlike the dropped "one\r\n", the applied "a\nb\n" yields no empty last line.
    EXPECT_EQ(controller.searchExtras().substringLines, (QStringList{"a", "b"}));
    EXPECT_EQ(controller.substringText(), " a b");
    EXPECT_TRUE(substringsShown());

    editor.show();
    editor.clearSubstringBox();
    editor.applySubstrings();
    EXPECT_TRUE(controller.searchExtras().substringLines.isEmpty());
    // Applying an empty box clears both the lines and the substrings flag.
    EXPECT_FALSE(controller.substringsFlag());
    EXPECT_FALSE(substringsShown());
}

class BasketSearch : public BasketTest
{
protected:
    bool waitIdle()
    {
        // Allows up to 20 seconds for a real search against the fixture site to finish.
        return waitFor([&] { return !controller.state().phase.running(); }, 20000);
    }
    FixtureSite site;
};

TEST_F(BasketSearch, EachChoiceStartsItsOwnSearchAndTheBasketFollowsTheRun)
{
    // The first is a thumbnails search: its picture stands in a link.
    site.page("/a/",
              "<html><head><title>First</title></head><body>"
              "<a href=\"/big.jpg\"><img src=\"/a.jpg\"></a></body></html>");
    site.page("/b/", "<html><head><title>Second</title></head><body><img src=\"/b.jpg\"></body></html>");
    site.jpeg("/a.jpg");
    site.jpeg("/b.jpg");
    // Holding /a.jpg keeps the first search running, so its busy state can be checked before it
    // ends.
    site.hold("/a.jpg");
    site.start();
    start();
    const QString first = QString::fromUtf8(site.url("/a/"));
    const QString second = QString::fromUtf8(site.url("/b/"));
    ASSERT_TRUE(dropOn(&basket(), *textDrop(first)));
    ASSERT_TRUE(dropOn(&basket(), *textDrop(second)));
    ASSERT_EQ(dialogAddresses(), (QStringList{first, second}));

    // Starting the first dialog closes only that dialog; the second one stays open.
    basket().downloadDialogs().value(0)->startDownload();
    deleteClosedWindows();
    // On failure, the warnings the prompts received are printed to show why no search started.
    ASSERT_TRUE(controller.state().phase.running()) << prompts.warnings.join('\n').toStdString();
    EXPECT_EQ(controller.state().searchMode, SearchKind::Thumbnails);
    EXPECT_EQ(urlBox()->currentText(), first);
    EXPECT_EQ(dialogAddresses(), QStringList{second});

    // Busy: the other face, the run items off, drops refused.
    EXPECT_TRUE(basket().busyFace()->isVisible());
    EXPECT_FALSE(basket().basketFace()->isVisible());
    EXPECT_FALSE(basket().acceptsDrops());
    EXPECT_FALSE(basket().menu().runMenu->isEnabled());
    EXPECT_TRUE(basket().menu().stopSearch->isEnabled());
    EXPECT_FALSE(dropOn(&basket(), *textDrop("some words")));
    EXPECT_FALSE(dropOn(&basket(), *textDrop(second)));
    EXPECT_TRUE(controller.searchExtras().substringLines.isEmpty());
    EXPECT_EQ(dialogAddresses(), QStringList{second});

    // Waits until the site is holding one request for /a.jpg, so the stop comes in the middle of
    // the search.
    ASSERT_TRUE(waitFor([&] { return site.held("/a.jpg") == 1; }, 20000));
    basket().menu().stopSearch->trigger();
    EXPECT_FALSE(controller.state().phase.running());
    EXPECT_TRUE(basket().basketFace()->isVisible());
    EXPECT_FALSE(basket().busyFace()->isVisible());
    EXPECT_TRUE(basket().acceptsDrops());
    EXPECT_TRUE(basket().menu().continueSearch->isEnabled());
    EXPECT_FALSE(basket().menu().stopSearch->isEnabled());
    // The held request is released only after the stop, so it can finish without feeding the
    // stopped run.
    site.release("/a.jpg");

    DownloadDialog *other = basket().downloadDialogs().value(0);
    ASSERT_NE(other, nullptr);
    // The dialog starts with thumbnails only checked, so switching it makes this search
    // AnyPicture.
    other->anyPictureChoice()->setChecked(true);
    other->startDownload();
    deleteClosedWindows();
    EXPECT_TRUE(basket().downloadDialogs().isEmpty());
    ASSERT_TRUE(controller.state().phase.running()) << prompts.warnings.join('\n').toStdString();
    EXPECT_EQ(controller.state().searchMode, SearchKind::AnyPicture);
    EXPECT_EQ(urlBox()->currentText(), second);
    ASSERT_TRUE(waitIdle());
    // /b.jpg stands alone rather than inside a link, and the any-picture search saves exactly that
    // one file.
    EXPECT_EQ(controller.counts().picturesSaved, 1);
}

TEST_F(BasketTest, CancelClosesOnlyItsOwnChoice)
{
    start();
    basket().offerDownload("http://127.0.0.1/one.html");
    basket().offerDownload("http://127.0.0.1/two.html");
    // Cancelling the second dialog leaves the first one open and starts nothing.
    basket().downloadDialogs().value(1)->cancelDownload();
    deleteClosedWindows();
    EXPECT_EQ(dialogAddresses(), QStringList{"http://127.0.0.1/one.html"});
    EXPECT_FALSE(controller.state().phase.running());
}

} // namespace
