/*
 * Tests how the program reads browser sessions to find the page a browser window shows. It covers
 * mozLz4 Firefox session files, Chromium Session files, and matching desktop window titles against
 * tab titles. Recorded fixtures come from LUMORA_TOOLS_FIXTURES. sessionJson builds Firefox-shaped
 * JSON so a test can choose the tabs and the selection, and compressMozLz4 wraps that JSON the way
 * the browser's file is stored. Damaged or truncated input must give empty results instead of
 * failing.
 */
#include "platform/browsersession.h"
#include "support/sandbox.h"
#include "tools/browserwindows.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QByteArray fixture(const QString &name)
{
    // A missing fixture reads as empty, so the test fails on its own checks rather than here.
    QFile file(QStringLiteral(LUMORA_TOOLS_FIXTURES "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString kRecordedPage = QStringLiteral("http://127.0.0.1:8757/index.html");

// A session of Firefox's shape: each window's tabs, entries and the
// selected ones, counted from 1.
QByteArray sessionJson(const QList<QList<BrowserTab>> &windows, const QList<int> &selected)
{
    QJsonArray windowArray;
    for (qsizetype w = 0; w < windows.size(); ++w) {
        QJsonArray tabs;
        for (const BrowserTab &tab : windows[w]) {
            // Each tab gets an earlier history entry before the current one, with index 2. The
            // reader must therefore take the entry that index points to, counted from 1, and not
            // the first entry.
            const QJsonObject back{{"url", "http://127.0.0.1/earlier.html"}, {"title", "Earlier"}};
            const QJsonObject entry{{"url", tab.address}, {"title", tab.title}};
            tabs.append(QJsonObject{{"entries", QJsonArray{back, entry}}, {"index", 2}});
        }
        // selected is also counted from 1, and the list needs one value for each window.
        windowArray.append(QJsonObject{{"tabs", tabs}, {"selected", selected[w]}});
    }
    return QJsonDocument(QJsonObject{{"version", QJsonArray{"sessionrestore", 1}}, {"windows", windowArray}})
        .toJson(QJsonDocument::Compact);
}

TEST(FirefoxSession, TheRecordedFileNamesItsWindowsPage)
{
    const std::optional<QByteArray> json = decompressMozLz4(fixture("firefox-recovery.jsonlz4"));
    ASSERT_TRUE(json.has_value());
    const QList<BrowserTab> tabs = firefoxSessionTabs(*json);
    EXPECT_EQ(tabs, (QList<BrowserTab>{{"Basket drag page", kRecordedPage}}));
    // The title matches when it is the tab title followed by the browser's suffix. A title with
    // extra words, or the bare browser name, gives no address.
    EXPECT_EQ(addressForWindowTitle(tabs, QString::fromUtf8("Basket drag page \u2014 Mozilla Firefox")), kRecordedPage);
    EXPECT_EQ(addressForWindowTitle(tabs, QStringLiteral("Basket drag page, another")), QString());
    EXPECT_EQ(addressForWindowTitle(tabs, QStringLiteral("Mozilla Firefox")), QString());
}

TEST(FirefoxSession, DamagedFilesGiveNothing)
{
    const QByteArray good = compressMozLz4(sessionJson({{{"A", "http://127.0.0.1/a.html"}}}, {1}));
    ASSERT_TRUE(decompressMozLz4(good).has_value());

    QByteArray wrongMagic = good;
    wrongMagic[3] = 'X';
    QByteArray sizeTooLarge = good;
    sizeTooLarge[8] = char(quint8(sizeTooLarge[8]) + 1);
    QByteArray hugeSize = good;
    hugeSize[11] = char(0x7f);
    // The cases are empty input, a copy cut to 11 bytes, a copy missing its last 3 bytes, and the
    // three single-byte header changes above; each must give no value.
    const QByteArray cases[] = {QByteArray(), good.left(11), good.left(good.size() - 3),
                                wrongMagic,   sizeTooLarge,  hugeSize};
    for (const QByteArray &damaged : cases)
        EXPECT_FALSE(decompressMozLz4(damaged).has_value()) << damaged.size();
    EXPECT_TRUE(firefoxSessionTabs("{not json").isEmpty());
    // This input parses as JSON but offers no usable tab: the first window has no tabs, and the
    // second names a selected tab it does not have.
    EXPECT_TRUE(firefoxSessionTabs(R"({"windows":[{"tabs":[]}, {"selected":3}]})").isEmpty());
}

TEST(BrowserAddresses, TheFrontBrowserWindowsAddressComesFirst)
{
    Sandbox sandbox;
    const BrowserTab cats{"Cats", "http://127.0.0.1/cats.html"};
    const BrowserTab dogs{"Dogs - a gallery", "https://127.0.0.1/dogs.html"};
    const BrowserTab notes{"Notes", "file:///home/notes.html"};
    sandbox.writeFile("home/.mozilla/firefox/ab12.default-esr/sessionstore-backups/recovery.jsonlz4",
                      compressMozLz4(sessionJson({{notes, cats}, {dogs}}, {2, 1})));
    // Given only the home folder, the reader finds the profile's recovery file under
    // .mozilla/firefox on its own.
    const BrowserSessions sessions = readBrowserSessions(sandbox.path() + "/home");
    ASSERT_EQ(sessions.firefoxTabs, (QList<BrowserTab>{cats, dogs}));

    const QList<DesktopWindow> windows = {
        {"Terminal", "xterm.XTerm"},
        {QString::fromUtf8("Dogs - a gallery \u2014 Mozilla Firefox"), "Navigator.firefox-esr"},
        {QString::fromUtf8("Cats \u2014 Mozilla Firefox"), "Navigator.firefox-esr"},
        // A title no session holds: a window of a page not saved yet.
        {QString::fromUtf8("Fresh \u2014 Mozilla Firefox"), "Navigator.firefox-esr"},
    };
    // Addresses follow the window order from front to back. The terminal and the title that no
    // session holds add nothing.
    EXPECT_EQ(addressesOfBrowserWindows(windows, sessions),
              (QStringList{"https://127.0.0.1/dogs.html", "http://127.0.0.1/cats.html"}));
    QList<DesktopWindow> catsInFront = windows;
    // Swapping the two matched browser windows moves cats to the front.
    catsInFront.swapItemsAt(1, 2);
    EXPECT_EQ(addressesOfBrowserWindows(catsInFront, sessions).value(0), "http://127.0.0.1/cats.html");
    EXPECT_TRUE(addressesOfBrowserWindows({{"Terminal", "xterm.XTerm"}}, sessions).isEmpty());
}

TEST(BrowserAddresses, ChromiumsSessionGivesItsActiveWindowsPage)
{
    const ChromiumSession session = readChromiumSession(fixture("chromium-Session"));
    // Chromium had not written the page's title yet.
    EXPECT_EQ(session.tabs, (QList<BrowserTab>{{QString(), kRecordedPage}}));
    EXPECT_EQ(session.activeAddress, kRecordedPage);

    // There are no Firefox tabs here, only the one Chromium session.
    const BrowserSessions sessions{{}, {session}};
    const DesktopWindow chromium{"Basket drag page - Chromium", "chromium.Chromium"};
    // The Chromium window still yields its session's active address even though the session stored
    // no title for it.
    EXPECT_EQ(addressesOfBrowserWindows({{"Terminal", "xterm.XTerm"}, chromium}, sessions), QStringList{kRecordedPage});

    // Cut anywhere, the file still reads without harm.
    const QByteArray file = fixture("chromium-Session");
    // Reads every prefix whose length is a multiple of 7, starting from empty; the only check is
    // that each read returns.
    for (qsizetype size = 0; size < file.size(); size += 7)
        readChromiumSession(file.left(size));
    // A file holding only "SNSS" has no tabs.
    EXPECT_TRUE(readChromiumSession("SNSS").tabs.isEmpty());
}

TEST(BrowserAddresses, WithoutX11NothingIsLookedAt)
{
    // The tests run offscreen.
    EXPECT_TRUE(desktopWindowsFrontToBack().isEmpty());
    // With no desktop window list, the whole lookup finds nothing.
    EXPECT_TRUE(findBrowserAddresses().isEmpty());
}

} // namespace
