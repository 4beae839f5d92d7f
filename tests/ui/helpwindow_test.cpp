/*
 * Drives the help window through the main window. The fixture points the desktop URL handlers for
 * qthelp, http and https at a recorder, starts the controller in a sandbox and shows the program
 * windows. Tests find the visible help window by object name, click links at their text in the
 * browser's document, check which page F1 picks for a focused widget, and open help from inside a
 * modal dialog's exec loop. TearDown removes the handlers and deletes any help window left
 * showing, so the next test starts without one.
 */
#include "support/controllerparts.h"
#include "support/waitfor.h"
#include "ui/helpwindow.h"
#include "ui/mainwindow.h"
#include "ui/picturelistwindow.h"
#include "ui/programwindows.h"
#include "ui/urlbar.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Stands in for the desktop's handler of a scheme: what reached it.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // The URLs in the order they reached open; it stays empty while links are followed inside the
    // help browser.
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

// Searched among top-level widgets, since the help window may have a dialog as parent; hidden ones
// are passed over, so nullptr means none is showing.
QWidget *helpWindow()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("HelpWindow") && window->isVisible())
            return window;
    return nullptr;
}

QTextBrowser *helpBrowser()
{
    QWidget *window = helpWindow();
    return window ? window->findChild<QTextBrowser *>() : nullptr;
}

// Clicks the first link to `href` as a person would: press and release
// on its text.
bool clickLink(QTextBrowser *browser, const QString &href)
{
    // Walks every fragment of every block; the first anchor whose href equals the given text
    // exactly is clicked, and false means there was none.
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor() || fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            // The middle of the fragment, so the click lands inside the link text rather than on
            // its border.
            cursor.setPosition(fragment.position() + fragment.length() / 2);
            browser->ensureCursorVisible();
            // cursorRect gives viewport coordinates, which is where the click is sent.
            const QPoint point = browser->cursorRect(cursor).center();
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, point);
            return true;
        }
    }
    return false;
}

class HelpWindowTest : public ::testing::Test, protected ControllerParts
{
protected:
    void SetUp() override
    {
        // Registered before any window exists, so every URL of these schemes handed to
        // QDesktopServices reaches the recorder instead of a real browser.
        for (const char *scheme : {"qthelp", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop, "open");
        controller.startUp(sandbox.dataHome());
        windows = createProgramWindows(controller);
        windows.mainWindow->show();
    }
    void TearDown() override
    {
        for (const char *scheme : {"qthelp", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        if (QWidget *window = helpWindow())
            delete window;
    }

    UrlRecorder desktop;
    ProgramWindows windows;
};

TEST_F(HelpWindowTest, LinksBetweenPagesAreFollowedInsideAndWebLinksGoToTheBrowser)
{
    showHelpPage(windows.mainWindow.get(), QStringLiteral("index.html"));
    QTextBrowser *browser = helpBrowser();
    ASSERT_NE(browser, nullptr);
    // The page loads from the event loop; without this wait the click would search an empty
    // document.
    ASSERT_TRUE(waitFor([&] { return !browser->toPlainText().isEmpty(); }));
    ASSERT_TRUE(clickLink(browser, QStringLiteral("options.html")));
    EXPECT_EQ(browser->source().fileName(), QStringLiteral("options.html"));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Options")));
    EXPECT_TRUE(desktop.opened.isEmpty());

    // The page is replaced by one web link, to check that https goes to the desktop handler
    // exactly once.
    browser->setHtml(QStringLiteral("<p><a href=\"https://example.org/page\">the web</a></p>"));
    ASSERT_TRUE(clickLink(browser, QStringLiteral("https://example.org/page")));
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/page"))});
}

// F1 opens the page of the part that has the focus.
TEST_F(HelpWindowTest, F1OpensThePageOfWhatHasTheFocus)
{
    QLineEdit *filter = windows.mainWindow->findChild<QLineEdit *>(QStringLiteral("FilterBox"));
    ASSERT_NE(filter, nullptr);
    QWidget *history = windows.mainWindow->findChild<QWidget *>(QStringLiteral("TTreeform"));
    ASSERT_NE(history, nullptr);
    // For the history tree the widget that really takes focus is checked: its focus proxy, or else
    // its first child widget.
    const std::pair<QWidget *, QString> cases[] = {
        {filter, QStringLiteral("filters.html")},
        {history->focusProxy() ? history->focusProxy() : history->findChild<QWidget *>(),
         QStringLiteral("history.html")},
        {windows.mainWindow->urlBar(), QStringLiteral("window.html")},
    };
    for (const auto &[part, page] : cases) {
        EXPECT_EQ(helpPageFor(part), page);
    }
    // With the filter box focused, the contents action must open the same page helpPageFor gave
    // for it.
    filter->setFocus();
    windows.mainWindow->menu().helpContents->trigger();
    ASSERT_NE(helpBrowser(), nullptr);
    EXPECT_EQ(helpBrowser()->source().fileName(), QStringLiteral("filters.html"));
}

// Opened from a modal dialog, the help window takes input while the dialog
// is open and stays when it closes.
TEST_F(HelpWindowTest, HelpFromAModalDialogOutlivesIt)
{
    auto *dialog = new QDialog(windows.mainWindow.get());
    addHelpKey(dialog, QStringLiteral("options.html"));
    bool lent = false;
    // exec below blocks in its own event loop, so the checks run from a zero-delay timer inside
    // that loop while the dialog is modal.
    QTimer::singleShot(0, dialog, [&] {
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog))
            ADD_FAILURE() << "the dialog never became active";
        QTest::keyClick(dialog, Qt::Key_F1);
        QWidget *help = helpWindow();
        // A modal dialog takes input from every window but its own.
        lent = help && help->parentWidget() == dialog;
        // Ends exec; the dialog is then deleted, and the help window must still be showing
        // options.html.
        dialog->reject();
    });
    dialog->exec();
    delete dialog;
    EXPECT_TRUE(lent);
    ASSERT_NE(helpBrowser(), nullptr);
    EXPECT_EQ(helpBrowser()->source().fileName(), QStringLiteral("options.html"));
}

} // namespace

#include "helpwindow_test.moc"
