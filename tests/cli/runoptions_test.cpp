/*
 * Checks how options given on a command line become search parameters. Each test builds a fresh
 * QCommandLineParser, lets RunOptions::addTo register the options, parses a made-up argument list,
 * has readFrom check it into a RunOptions, and lets applyTo write the result over a
 * SearchParameters. That order is needed every time: readFrom reads only what the parser holds,
 * and it reports a refusal through its error string before anything is applied. The help test
 * reads helpText as plain text, split into one entry per option.
 */
#include "cli/runoptions.h"
#include "search/controller/controller.h"
#include "settings/settingsrecords.h"

#include <QCommandLineParser>
#include <QDir>

#include <gtest/gtest.h>

// Each type flag turns off its own type and no other.
TEST(RunOptions, typeFlagsTurnOffTheirTypeOnly)
{
    // One flag and the four type switches expected after applying it; in each row only the flag's
    // own type is false.
    struct Case
    {
        const char *flag;
        bool jpg, gif, webp, avif;
    };
    const Case cases[] = {
        {"--no-jpg", false, true, true, true},
        {"--no-gif", true, false, true, true},
        {"--no-webp", true, true, false, true},
        {"--no-avif", true, true, true, false},
    };
    // A new parser, RunOptions and SearchParameters for each row, so a flag from the row before
    // cannot carry over into this one.
    for (const Case &c : cases) {
        QCommandLineParser parser;
        RunOptions::addTo(parser);
        // The first argument stands in the program-name position, which QCommandLineParser does
        // not read as an option.
        ASSERT_TRUE(parser.parse({QStringLiteral("lumora"), QString::fromLatin1(c.flag)})) << c.flag;
        RunOptions options;
        QString error;
        ASSERT_TRUE(options.readFrom(parser, error)) << error.toStdString();
        SearchParameters p;
        options.applyTo(p);
        EXPECT_EQ(p.jpg, c.jpg) << c.flag;
        EXPECT_EQ(p.gif, c.gif) << c.flag;
        EXPECT_EQ(p.webp, c.webp) << c.flag;
        EXPECT_EQ(p.avif, c.avif) << c.flag;
    }
    // The help is expected to list the last two type flags side by side, joined by a comma.
    EXPECT_TRUE(QByteArray(RunOptions::helpText()).contains("--no-webp, --no-avif"));
}

// --output (or -o) names the pictures folder of the run, made absolute
// against the folder the command was given in.
TEST(RunOptions, outputNamesThePicturesFolder)
{
    struct Case
    {
        QStringList arguments;
        // An empty folder marks a row that readFrom must refuse.
        QString folder; // empty: refused
    };
    // Relative folders are expected against the current directory when the test runs: from
    // /home/u, "-o shots" gives /home/u/shots and "--output=../x" gives /home/x after cleanPath; a
    // trailing slash is dropped, and a blank value is refused.
    const QString here = QDir::currentPath();
    const Case cases[] = {
        {{"--output", "/tmp/shots"}, QStringLiteral("/tmp/shots")},
        {{"-o", "/tmp/shots/"}, QStringLiteral("/tmp/shots")},
        {{"-o", "shots"}, here + QStringLiteral("/shots")},
        {{"--output=../x"}, QDir::cleanPath(here + QStringLiteral("/../x"))},
        {{"--output", "  "}, QString()},
    };
    for (const Case &c : cases) {
        QCommandLineParser parser;
        RunOptions::addTo(parser);
        ASSERT_TRUE(parser.parse(QStringList{QStringLiteral("lumora")} + c.arguments))
            << parser.errorText().toStdString();
        RunOptions options;
        QString error;
        SearchParameters p;
        // A saved folder is set first, so each accepted row shows the option replacing it rather
        // than filling an empty field.
        p.picturesFolder = QStringLiteral("/saved/folder");
        // For a refused row the error text must match exactly, and applyTo is never reached.
        if (c.folder.isEmpty()) {
            EXPECT_FALSE(options.readFrom(parser, error)) << c.arguments.join(' ').toStdString();
            EXPECT_EQ(error, QStringLiteral("--output needs a folder"));
            continue;
        }
        ASSERT_TRUE(options.readFrom(parser, error)) << error.toStdString();
        options.applyTo(p);
        EXPECT_EQ(p.picturesFolder, c.folder) << c.arguments.join(' ').toStdString();
    }
}

// Every option of the help says its default, in the user's words: no
// settings key shows through.
TEST(RunOptions, helpShowsTheDefaultOfEveryOption)
{
    const QString help = QString::fromUtf8(RunOptions::helpText());
    QStringList entries;
    // An entry starts at a line indented two spaces and beginning with a dash; lines indented four
    // spaces are added to the last entry, so a default that wraps onto the next line still counts.
    // Lines before the first entry are ignored.
    for (const QString &line : help.split('\n')) {
        if (line.startsWith(QStringLiteral("  -")))
            entries.append(line);
        else if (!entries.isEmpty() && line.startsWith(QStringLiteral("    ")))
            entries.last() += line;
    }
    // A floor on the count keeps the checks below from passing with nothing to check if the split
    // finds no entries.
    ASSERT_GE(entries.size(), 25);
    for (const QString &entry : entries) {
        EXPECT_TRUE(entry.contains(QStringLiteral("default")) || entry.contains(QStringLiteral("the same as")))
            << qPrintable(entry);
    }
    // Defaults are expected as the user reads them; "(default 51200" is left open so that whatever
    // follows the number is not checked.
    for (const char *shown : {"~/Pictures/Lumora", "named after each search", "(default 2)", "(default 6)",
                              "(default 60)", "(default 51200", "(default: --within-site", "(default: --robots)"})
        EXPECT_TRUE(help.contains(QLatin1String(shown))) << shown;
    // Settings keys that must never show through in the help.
    for (const char *key : {"max_level", "thread_num", "isdeletepic", "extendedlevel", "size1", "urllink"})
        EXPECT_FALSE(help.contains(QLatin1String(key))) << key;
}

// --scripts turns rendering on for the run where the page renderer is
// installed, and is refused with the reason where it is not; without it the
// saved setting stays.
TEST(RunOptions, scriptsTurnRenderingOnOrAreRefusedWithTheReason)
{
    for (const bool given : {false, true}) {
        QCommandLineParser parser;
        RunOptions::addTo(parser);
        QStringList arguments{QStringLiteral("lumora")};
        if (given)
            arguments << QStringLiteral("--scripts");
        ASSERT_TRUE(parser.parse(arguments));
        RunOptions options;
        QString error;
        // The reason is empty where the renderer is installed, so which branch runs depends on the
        // machine the test runs on.
        const QString unavailable = Controller::scriptsUnavailableReason();
        if (given && !unavailable.isEmpty()) {
            EXPECT_FALSE(options.readFrom(parser, error));
            EXPECT_TRUE(error.contains(unavailable)) << qPrintable(error);
            continue;
        }
        ASSERT_TRUE(options.readFrom(parser, error)) << qPrintable(error);
        // Once read, the option wins over the saved value, and without it the saved value passes
        // through: (given, saved) gives false for (false, false), true for (false, true), and true
        // for both cases where it is given.
        for (const bool saved : {false, true}) {
            SearchParameters p;
            p.scripts = saved;
            options.applyTo(p);
            EXPECT_EQ(p.scripts, given || saved) << given << saved;
        }
    }
}
