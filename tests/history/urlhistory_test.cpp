#include "history/urlhistory.h"
#include "platform/filesaver.h"
#include "support/sandbox.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {
QByteArray fileOf(const QStringList &entries)
{
    QByteArray text = QByteArray::number(entries.size()) + "\r\n";
    for (const QString &e : entries)
        text += e.toUtf8() + "\r\n";
    return text;
}

struct Fixture
{
    Sandbox sandbox;
    UrlHistory history;
    Fixture(int capacity = 10)
    {
        QDir().mkpath(sandbox.path() + QStringLiteral("/sites"));
        history.setSitesFolder(sandbox.path() + QStringLiteral("/sites/"));
        history.setCapacity(capacity);
    }
    void writeFile(const QByteArray &text) { sandbox.writeFile(QStringLiteral("sites/urlhistory.dat"), text); }
    QByteArray file() const { return sandbox.readFile(QStringLiteral("sites/urlhistory.dat")); }
};
} // namespace

TEST(UrlHistory, loadingKeepsTheNewestEntriesWithinCapacity)
{
    Fixture f(10);
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("http://h/%1").arg(i);
    f.writeFile(fileOf(twelve));
    f.history.loadUrlHistory();
    EXPECT_EQ(f.history.entries(), twelve.mid(2));
}

// A count line that is damaged or out of step with the lines keeps every
// address the file holds; a file without an address leaves the list alone.
TEST(UrlHistory, loadingOddFiles)
{
    struct Case
    {
        QByteArray file;
        QStringList expected;
    };
    const QStringList before{QStringLiteral("http://kept/")};
    const QString a = QStringLiteral("http://a/");
    const QString b = QStringLiteral("http://b/");
    const Case cases[] = {
        {"3\r\nhttp://a/\r\n", {a}}, // too high: no blank entries
        {"0\r\nhttp://a/\r\nhttp://b/\r\n", {a, b}}, // 0
        {"x\r\nhttp://a/\r\nhttp://b/\r\n", {a, b}}, // not a number
        {"1\r\nhttp://a/\r\nhttp://b/\r\n", {a, b}}, // too low
        {"\x01\x7f\r\n\r\nhttp://a/\r\n  \r\n", {a}}, // blank lines are no entries
        {"1\nhttp://lf-only/\n", {QStringLiteral("http://lf-only/")}},
        {"0\r\n", before},
        {"", before},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.history.addToUrlHistory(QStringLiteral("kept"));
        f.writeFile(c.file);
        f.history.loadUrlHistory();
        EXPECT_EQ(f.history.entries(), c.expected) << c.file.toStdString();
    }
}

// The next address recorded after a damaged count is added to what the
// file held, not written in its place.
TEST(UrlHistory, aDamagedCountLosesNoAddressWhenTheNextIsAdded)
{
    Fixture f;
    f.writeFile("x\r\nhttp://a/\r\nhttp://b/\r\n");
    f.history.loadUrlHistory();
    f.history.addToUrlHistory(QStringLiteral("http://c/"));
    EXPECT_EQ(f.file(), fileOf({"http://a/", "http://b/", "http://c/"}));
}

TEST(UrlHistory, addingMovesFoundEntriesAndDropsTheOldest)
{
    Fixture f(3);
    f.history.addToUrlHistory(QStringLiteral("http://h/a"));
    f.history.addToUrlHistory(QStringLiteral("http://h/B"));
    f.history.addToUrlHistory(QStringLiteral("http://h/c"));
    EXPECT_EQ(f.file(), fileOf({"http://h/a", "http://h/B", "http://h/c"}));

    // A case-different address moves the listed entry with its own spelling;
    // the URL box keeps what was typed.
    f.history.addToUrlHistory(QStringLiteral("http://h/b"));
    EXPECT_EQ(f.history.entries(), (QStringList{"http://h/a", "http://h/c", "http://h/B"}));
    EXPECT_EQ(f.history.editText(), QStringLiteral("http://h/b"));

    // The last entry again: nothing moves, the file is still rewritten.
    f.sandbox.writeFile(QStringLiteral("sites/urlhistory.dat"), "stale");
    f.history.addToUrlHistory(QStringLiteral("http://h/B"));
    EXPECT_EQ(f.file(), fileOf({"http://h/a", "http://h/c", "http://h/B"}));

    // Full list: the oldest goes.
    f.history.addToUrlHistory(QStringLiteral("http://h/d"));
    EXPECT_EQ(f.history.entries(), (QStringList{"http://h/c", "http://h/B", "http://h/d"}));

    UrlHistory reread;
    reread.setSitesFolder(f.sandbox.path() + QStringLiteral("/sites/"));
    reread.loadUrlHistory();
    EXPECT_EQ(reread.entries(), f.history.entries());
}

// Each address is one entry in the form a search starts from, whatever way
// it was typed; the newest use goes last (the URL box shows it on top).
// Blank text and addresses no search starts from are not recorded.
TEST(UrlHistory, addressesAreRecordedOnceInTheirNormalForm)
{
    struct Case
    {
        QStringList typed;
        QStringList entries;
    };
    const Case cases[] = {
        {{"example.org", "http://example.org/"}, {"http://example.org/"}},
        {{"http://example.org/", "  example.org  "}, {"http://example.org/"}},
        {{"HTTP://Example.org", "example.org/"}, {"http://example.org/"}},
        {{"example.org", "other.test/pics", "http://example.org"}, {"http://other.test/pics", "http://example.org/"}},
        {{"https://example.org/"}, {"https://example.org/"}},
        {{"example.org", "https://example.org/"}, {"http://example.org/", "https://example.org/"}},
        {{"", "   ", "example.org"}, {"http://example.org/"}},
        {{"ftp://files.test/", "javascript:go()", "example.org"}, {"http://example.org/"}},
    };
    for (const Case &c : cases) {
        Fixture f;
        for (const QString &typed : c.typed)
            EXPECT_TRUE(f.history.addToUrlHistory(typed));
        EXPECT_EQ(f.history.entries(), c.entries) << c.typed.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(f.history.editText(), c.typed.last());
    }
}

// A file an older program wrote, with both spellings and a blank line,
// reads as one entry per address, where it was used last.
TEST(UrlHistory, anOlderFileWithTwoSpellingsReadsAsOneEntry)
{
    Fixture f;
    f.writeFile(fileOf({"example.org", "", "http://other.test/", "http://example.org/", "other.test"}));
    f.history.loadUrlHistory();
    EXPECT_EQ(f.history.entries(), (QStringList{"http://example.org/", "http://other.test/"}));
}

// A lower capacity holds at once: the oldest entries go from the list and
// the file.
TEST(UrlHistory, aLowerCapacityDropsTheOldestAtOnce)
{
    Fixture f(10);
    for (const char *address : {"http://a/", "http://b/", "http://c/", "http://d/"})
        f.history.addToUrlHistory(QLatin1String(address));
    EXPECT_TRUE(f.history.changeCapacity(2));
    EXPECT_EQ(f.history.entries(), (QStringList{"http://c/", "http://d/"}));
    EXPECT_EQ(f.file(), fileOf({"http://c/", "http://d/"}));
    EXPECT_TRUE(f.history.changeCapacity(6));
    EXPECT_EQ(f.history.entries().size(), 2);
}

TEST(UrlHistory, theAnnouncedCountNeverDecidesWhatLoads)
{
    // The entries are the lines: a huge, negative, wrong or unreadable count
    // loads the same one address (taken at its word, the huge one would ask
    // for two thousand million entries).
    for (const char *count : {"1", "0", "5", "-3", "2000000000", "many"}) {
        SCOPED_TRACE(count);
        Fixture f(10);
        f.writeFile(QByteArray(count) + "\r\nhttp://a/\r\n");
        f.history.loadUrlHistory();
        EXPECT_EQ(f.history.entries(), QStringList{QStringLiteral("http://a/")});
    }
}

TEST(UrlHistory, twoProgramsOnOneFileKeepEachOthersAddresses)
{
    Fixture window;
    UrlHistory terminal;
    terminal.setSitesFolder(window.sandbox.path() + QStringLiteral("/sites/"));
    window.history.loadUrlHistory();
    terminal.loadUrlHistory();

    terminal.addToUrlHistory(QStringLiteral("http://terminal/"));
    window.history.addToUrlHistory(QStringLiteral("http://window/"));
    EXPECT_EQ(window.file(), fileOf({"http://terminal/", "http://window/"}));
    terminal.addToUrlHistory(QStringLiteral("http://TERMINAL/"));
    EXPECT_EQ(window.file(), fileOf({"http://window/", "http://terminal/"}));
    EXPECT_EQ(terminal.entries(), (QStringList{"http://window/", "http://terminal/"}));
}

// Written on savers' threads, two programs still keep each other's
// addresses: each save reads the file again under the lock and replays
// the changes it has not written yet; the list shown takes in the file as
// it is when the next change is made.
TEST(UrlHistory, savedInTheBackgroundTwoProgramsKeepEachOthersAddresses)
{
    Fixture window;
    FileSaver windowSaver;
    FileSaver terminalSaver;
    window.history.setSaver(&windowSaver);
    UrlHistory terminal;
    terminal.setSitesFolder(window.sandbox.path() + QStringLiteral("/sites/"));
    terminal.setSaver(&terminalSaver);
    QStringList all;
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(terminal.addToUrlHistory(QStringLiteral("http://t%1/").arg(i)));
        EXPECT_TRUE(window.history.addToUrlHistory(QStringLiteral("http://w%1/").arg(i)));
        all << QStringLiteral("http://t%1/").arg(i) << QStringLiteral("http://w%1/").arg(i);
    }
    EXPECT_TRUE(windowSaver.flush().isEmpty());
    EXPECT_TRUE(terminalSaver.flush().isEmpty());
    UrlHistory reread;
    reread.setSitesFolder(window.sandbox.path() + QStringLiteral("/sites/"));
    reread.loadUrlHistory();
    QStringList inFile = reread.entries();
    inFile.sort();
    all.sort();
    EXPECT_EQ(inFile, all);

    window.history.addToUrlHistory(QStringLiteral("http://t0/"));
    EXPECT_EQ(window.history.entries().size(), 8);
    EXPECT_EQ(window.history.entries().last(), QStringLiteral("http://t0/"));
    EXPECT_TRUE(windowSaver.flush().isEmpty());
    reread.loadUrlHistory();
    EXPECT_EQ(reread.entries(), window.history.entries());
}
