#include "store/parameterrecord.h"

#include "store/runrecord.h"
#include "settings/complementencoding.h"
#include "settings/settingsrecords.h"

#include <gtest/gtest.h>

namespace {
QList<QByteArray> linesOf(const QByteArray &record)
{
    QList<QByteArray> lines = record.split('\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "the last line must end with a line feed";
    lines.removeLast();
    return lines;
}

// A record of the current form whose lines can be edited before reading.
struct Written
{
    SearchExtras extras;
    RunRecord state;
    SearchParameters parameters;

    Written()
    {
        extras.startAddress = QStringLiteral("http://h/start.html");
        extras.substringLines = {QStringLiteral("cat"), QStringLiteral("big dog")};
        extras.thumbnailsMode = true;
        extras.siteRoot = "https://www.h/"; // where the start page ended up
        state.substringPhaseDone = true;
        state.counts.pagesWaiting = 11;
        state.counts.picturesWaiting = 22;
        state.counts.picturesSaved = 33;
        state.counts.picturesFailed = 4;
        state.counts.elapsedSeconds = 555;
        state.searchMode = SearchKind::Thumbnails;
        state.pageTitle = QStringLiteral("Cats and dogs");
        extras.pictureFolder = QStringLiteral("pets");
        parameters.picturesFolder = QStringLiteral("/home/u/Pictures");
        parameters.timeStampedNames = false;
        parameters.bigPictureLevels = 3;
        parameters.maxLevel = 4;
        parameters.minPictureSize = 5;
        parameters.minWidth = 60;
        parameters.minHeight = 70;
        parameters.urlNumber = 80;
        parameters.timeout = 90;
        parameters.gif = false;
        parameters.jpg = true;
        parameters.webp = false;
        parameters.avif = true;
        parameters.skipDuplicates = false;
        parameters.loginEnabled = true;
        parameters.loginUser = QStringLiteral("ann");
        parameters.loginPassword = QStringLiteral("secret1");
        parameters.proxyEnabled = true;
        parameters.proxyAddress = QStringLiteral("127.0.0.1");
        parameters.proxyPort = QStringLiteral("8080");
        parameters.proxyUser = QStringLiteral("bob");
        parameters.proxyPassword = QStringLiteral("secret2");
        parameters.allSites = false;
        parameters.filterByText = true;
        parameters.includedText = QStringLiteral("red car");
        parameters.excludedText = QStringLiteral("boat");
        parameters.scripts = true;
        parameters.maxThumbnailSize = 120;
        parameters.caFile = QStringLiteral("/home/u/private ca.pem");
    }

    QList<QByteArray> lines() const { return linesOf(buildParameterRecord(extras, state, parameters)); }
};

QByteArray join(const QList<QByteArray> &lines)
{
    QByteArray text;
    for (const QByteArray &line : lines)
        text += line + '\n';
    return text;
}
} // namespace

TEST(ParameterRecord, writesEveryLineInOrderWithPasswordsLeftOut)
{
    const Written w;
    const QList<QByteArray> lines = w.lines();
    const QList<QByteArray> expected{
        "http://h/start.html",
        "pets",
        "2",
        "cat",
        "big dog",
        "-",
        "1",
        "11",
        "22",
        "33",
        "4",
        "555",
        "1",
        "1",
        "Cats and dogs",
        "/home/u/Pictures",
        "0",
        "-3",
        "4",
        "5",
        "60",
        "70",
        "80",
        "90",
        "0",
        "1",
        complementEncode("1|ann||1|127.0.0.1|8080|bob||0|1|"),
        "red car",
        "boat",
        "0",
        "1",
        "0",
        "https://www.h/",
        "1",
        "120",
        "/home/u/private ca.pem",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(join(lines).contains("secret"));

    // A file name with a line break is not kept: it would spill into a line
    // of its own.
    Written broken;
    broken.parameters.caFile = QStringLiteral("/home/u/a\nb.pem");
    EXPECT_EQ(broken.lines().size(), expected.size());
    EXPECT_EQ(broken.lines().last(), QByteArray());
}

TEST(ParameterRecord, readsBackWhatWasWritten)
{
    const Written w;
    SearchExtras extras;
    RunRecord state;
    SearchParameters parameters;
    parameters.loginUser = QStringLiteral("ann");
    parameters.loginPassword = QStringLiteral("from keyring");
    readParameterRecord(join(w.lines()), extras, state, parameters);

    EXPECT_EQ(extras.startAddress, w.extras.startAddress);
    EXPECT_EQ(extras.substringLines, w.extras.substringLines);
    EXPECT_EQ(substringTextOf(extras.substringLines), QStringLiteral(" cat big dog"));
    EXPECT_EQ(extras.urlIncludeText, QString());
    EXPECT_TRUE(extras.thumbnailsMode);
    EXPECT_EQ(extras.siteRoot, "https://www.h/");
    EXPECT_TRUE(state.substringPhaseDone);
    EXPECT_EQ(state.counts.pagesWaiting, 11);
    EXPECT_EQ(state.counts.picturesWaiting, 22);
    EXPECT_EQ(state.counts.picturesSaved, 33);
    EXPECT_EQ(state.counts.picturesFailed, 4);
    EXPECT_EQ(state.counts.elapsedSeconds, 555);
    EXPECT_EQ(state.searchMode, SearchKind::Thumbnails);
    EXPECT_EQ(state.pageTitle, w.state.pageTitle);
    // The search's own folder, not the setting for new searches.
    EXPECT_EQ(extras.pictureFolder, QStringLiteral("pets"));
    EXPECT_EQ(parameters.subdirectory, QString());
    EXPECT_EQ(parameters.picturesFolder, QString()); // the record's root folder is not taken
    EXPECT_FALSE(parameters.timeStampedNames);
    // The extended depth in force when the big pictures are fetched
    // governs: the record's is written for older programs only.
    EXPECT_EQ(parameters.bigPictureLevels, SearchParameters().bigPictureLevels);
    EXPECT_EQ(parameters.maxLevel, 4);
    EXPECT_EQ(parameters.minPictureSize, 5);
    EXPECT_EQ(parameters.minWidth, 60);
    EXPECT_EQ(parameters.minHeight, 70);
    EXPECT_EQ(parameters.urlNumber, 80);
    EXPECT_EQ(parameters.timeout, 90);
    EXPECT_FALSE(parameters.gif);
    EXPECT_TRUE(parameters.jpg);
    EXPECT_FALSE(parameters.webp);
    EXPECT_TRUE(parameters.avif);
    EXPECT_FALSE(parameters.skipDuplicates);
    EXPECT_TRUE(parameters.loginEnabled);
    EXPECT_EQ(parameters.loginUser, QStringLiteral("ann"));
    EXPECT_EQ(parameters.loginPassword, QStringLiteral("from keyring")); // an empty field keeps it for the same name
    EXPECT_TRUE(parameters.proxyEnabled);
    EXPECT_EQ(parameters.proxyAddress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(parameters.proxyPort, QStringLiteral("8080"));
    EXPECT_EQ(parameters.proxyUser, QStringLiteral("bob"));
    EXPECT_FALSE(parameters.allSites);
    EXPECT_TRUE(parameters.filterByText);
    EXPECT_EQ(parameters.includedText, QStringLiteral("red car"));
    EXPECT_EQ(parameters.excludedText, QStringLiteral("boat"));
    EXPECT_TRUE(parameters.scripts);
    EXPECT_EQ(parameters.maxThumbnailSize, 120);
    EXPECT_EQ(parameters.caFile, QStringLiteral("/home/u/private ca.pem"));
}

TEST(ParameterRecord, aLoginNameComesBackOnlyWithItsOwnPassword)
{
    // The record never holds the password: the one held is this run's, and
    // it belongs to the name held, not to the name the search was left with.
    const Written w; // its login name is "ann"
    struct Case
    {
        const char *heldUser;
        const char *passwordAfter;
    } const cases[] = {{"ann", "pw"}, {"", ""}, {"zoe", ""}};
    for (const Case &c : cases) {
        SearchExtras extras;
        RunRecord run;
        SearchParameters parameters;
        parameters.loginUser = QString::fromUtf8(c.heldUser);
        parameters.loginPassword = QStringLiteral("pw");
        parameters.proxyUser = QString::fromUtf8(c.heldUser);
        parameters.proxyPassword = QStringLiteral("pw");
        readParameterRecord(join(w.lines()), extras, run, parameters);
        EXPECT_EQ(parameters.loginUser, QStringLiteral("ann")) << c.heldUser;
        EXPECT_EQ(parameters.loginPassword, QString::fromUtf8(c.passwordAfter)) << c.heldUser;
        EXPECT_EQ(parameters.proxyUser, QStringLiteral("bob")) << c.heldUser;
        EXPECT_EQ(parameters.proxyPassword, QString()) << c.heldUser; // held for another name
    }
}

TEST(ParameterRecord, readsTheOlderFormsAndOldPasswords)
{
    Written w;
    w.extras.urlIncludeText = QStringLiteral("/big/");
    QList<QByteArray> lines = w.lines();
    ASSERT_EQ(lines[5], "-/big/");
    // The authorities file and the thumbnail ceiling are read back above.
    ASSERT_EQ(lines.takeLast(), "/home/u/private ca.pem");
    ASSERT_EQ(lines.takeLast(), "120");
    // Records ended before pages' scripts could be run: they are not run.
    QList<QByteArray> noScriptsLine = lines;
    ASSERT_EQ(noScriptsLine.takeLast(), "1");
    // Records ended before the start page's site was kept: the search's
    // site is then its start address's own.
    QList<QByteArray> noSiteLine = noScriptsLine;
    ASSERT_EQ(noSiteLine.takeLast(), "https://www.h/");

    struct Case
    {
        const char *name;
        QList<QByteArray> lines;
        QString urlInclude;
        int bigPictureLevels;
        int maxLevel;
    };
    QList<QByteArray> noInclude = lines;
    noInclude.removeAt(5); // line after the substrings is the bare phase flag
    QList<QByteArray> noExtended = lines;
    noExtended.removeAt(17); // line after save_mode is the bare max_level
    QList<QByteArray> neither = noInclude;
    neither.removeAt(16);
    // Records end after the exclude keywords until WebP and AVIF were known,
    // and after those until the duplicate setting was kept.
    QList<QByteArray> noDuplicateLine = noSiteLine;
    ASSERT_EQ(noDuplicateLine.takeLast(), "0");
    for (QList<QByteArray> *older : {&noInclude, &noExtended, &neither}) {
        ASSERT_EQ(older->takeLast(), "1");
        ASSERT_EQ(older->takeLast(), "https://www.h/");
        ASSERT_EQ(older->takeLast(), "0");
        ASSERT_EQ(older->takeLast(), "1");
        ASSERT_EQ(older->takeLast(), "0");
    }
    const Case cases[] = {
        {"current", lines, QStringLiteral("/big/"), 9, 4},
        {"without URL include line", noInclude, QString(), 9, 4},
        {"without extended depth line", noExtended, QStringLiteral("/big/"), 9, 4},
        {"without both", neither, QString(), 9, 4},
        {"without the duplicate line", noDuplicateLine, QStringLiteral("/big/"), 9, 4},
        {"without the site line", noSiteLine, QStringLiteral("/big/"), 9, 4},
        {"without the scripts line", noScriptsLine, QStringLiteral("/big/"), 9, 4},
    };
    for (const Case &c : cases) {
        SearchExtras extras;
        extras.urlIncludeText = QStringLiteral("stale");
        extras.siteRoot = "http://stale/";
        RunRecord state;
        SearchParameters parameters;
        parameters.bigPictureLevels = 9;
        parameters.webp = false;
        parameters.avif = false;
        parameters.skipDuplicates = false;
        parameters.scripts = true;
        parameters.maxThumbnailSize = 77;
        parameters.caFile = QStringLiteral("/stale.pem");
        readParameterRecord(join(c.lines), extras, state, parameters);
        EXPECT_EQ(parameters.maxThumbnailSize, 77) << c.name; // none of these forms holds one
        EXPECT_EQ(parameters.caFile, QString()) << c.name; // nor a file: the Options' authorities
        EXPECT_EQ(extras.urlIncludeText, c.urlInclude) << c.name;
        EXPECT_TRUE(state.substringPhaseDone) << c.name;
        EXPECT_EQ(state.pageTitle, QStringLiteral("Cats and dogs")) << c.name;
        EXPECT_EQ(parameters.bigPictureLevels, c.bigPictureLevels) << c.name;
        EXPECT_EQ(parameters.maxLevel, c.maxLevel) << c.name;
        EXPECT_EQ(parameters.excludedText, QStringLiteral("boat")) << c.name;
        // The older forms want both types, as a new search does.
        const bool current = c.lines == lines;
        const bool siteKept = current || c.lines == noScriptsLine;
        const bool duplicatesKept = siteKept || c.lines == noSiteLine;
        const bool typesKept = duplicatesKept || c.lines == noDuplicateLine;
        EXPECT_EQ(parameters.webp, !typesKept) << c.name;
        EXPECT_EQ(parameters.avif, true) << c.name;
        EXPECT_EQ(parameters.skipDuplicates, !duplicatesKept) << c.name;
        EXPECT_EQ(extras.siteRoot, siteKept ? QByteArray("https://www.h/") : QByteArray()) << c.name;
        EXPECT_EQ(parameters.scripts, current) << c.name;
    }

    // A record written when passwords were still kept in it.
    lines[26] = complementEncode("1|ann|pw1|0|proxy|3128|bob|pw2|1|0|");
    SearchExtras extras;
    RunRecord state;
    SearchParameters parameters;
    readParameterRecord(join(lines), extras, state, parameters);
    EXPECT_EQ(parameters.loginPassword, QStringLiteral("pw1"));
    EXPECT_EQ(parameters.proxyPassword, QStringLiteral("pw2"));
    EXPECT_FALSE(parameters.proxyEnabled);
    EXPECT_TRUE(parameters.allSites);
    EXPECT_FALSE(parameters.filterByText);
}

TEST(ParameterRecord, damagedOrShortRecordsReadAsEmptyAndZero)
{
    for (const QByteArray &text :
         {QByteArray(), QByteArray("http://h/\npics\n999999999\nx"), QByteArray("a\nb\nnot a number\n-\n1\n12abc\n")}) {
        SearchExtras extras;
        RunRecord state;
        SearchParameters parameters;
        readParameterRecord(text, extras, state, parameters);
        EXPECT_LE(extras.substringLines.size(), 1) << text.constData();
        EXPECT_EQ(state.counts.pagesWaiting, 0);
        EXPECT_EQ(parameters.maxLevel, 0);
        EXPECT_TRUE(extras.thumbnailsMode); // an empty line is not "0"
        EXPECT_TRUE(parameters.allSites);
    }
}
