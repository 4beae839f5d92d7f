/*
 * Tests how text becomes substring lines plus a phrase, which text counts as a web address, and
 * how the controller stores, reports and clears substrings. It also tests that a search saved
 * through ParameterRecordKeeper comes back with the same lines. Dropped text goes through
 * splitDroppedText and editor text through editorSubstrings; each has its own rules for blank
 * pieces and trailing spaces. The controller test runs its steps in order against one QSignalSpy,
 * so its emission counts build on each other.
 */
#include "html/substrings.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "search/controller/controller.h"
#include "search/steps/parameterrecordkeeper.h"
#include "support/controllerparts.h"
#include "support/fakecrawlstore.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// One input with its expected lines and expected phrase; both split tables below use it.
struct SubstringsCase
{
    const char *input;
    QStringList lines;
    const char *text;
};

TEST(SplitDroppedText, CutsAtCrLfTrimsLinesAndSpellsTheTextFromThePieces)
{
    // The expected phrases follow one pattern: each kept piece, untrimmed, after one space, then
    // two trailing spaces. For example, "one\r\n" keeps "one" and the empty last piece, giving "
    // one" + " " + "  " = " one   ". For "   ", the single piece counts as the last one, giving "
    // " + "   " + "  " = six spaces, while its line trims to "".
    const SubstringsCase cases[] = {
        {"red car", {"red car"}, " red car  "},
        // Blank pieces are left out; the last piece always counts.
        {"one\r\n\r\ntwo", {"one", "two"}, " one two  "},
        {"one\r\n", {"one", ""}, " one   "},
        {"\r\n", {""}, "   "},
        {"   ", {""}, "      "},
        // The lines are trimmed, the text keeps the pieces as they came.
        {"  a  \r\nb ", {"a", "b"}, "   a   b   "},
        // A lone CR or LF is an ordinary character.
        {"a\rb\nc", {"a\rb\nc"}, " a\rb\nc  "},
        {"a\r\n\r", {"a", ""}, " a \r  "},
    };
    for (const SubstringsCase &c : cases) {
        const Substrings s = splitDroppedText(QString::fromLatin1(c.input));
        EXPECT_EQ(s.lines, c.lines) << c.input;
        EXPECT_EQ(s.text, QString::fromLatin1(c.text)) << c.input;
    }
    // A null string yields a default Substrings with no lines, unlike "\r\n", which still yields
    // one empty line.
    EXPECT_EQ(splitDroppedText(QString()), Substrings{});
}

// Editor lines split at LF and are not trimmed. The phrase puts one space before each line and
// adds no trailing spaces, so " x " gives "  x ". "\n" gives one empty line and the phrase " ".
TEST(EditorSubstrings, ALastEmptyLineDoesNotCount)
{
    const SubstringsCase cases[] = {
        {"red car", {"red car"}, " red car"}, {"a\nb\n", {"a", "b"}, " a b"}, {"", {}, ""}, {"\n", {""}, " "},
        {"a\n\nb", {"a", "", "b"}, " a  b"},  {" x ", {" x "}, "  x "},
    };
    for (const SubstringsCase &c : cases) {
        const Substrings s = editorSubstrings(QString::fromLatin1(c.input));
        EXPECT_EQ(s.lines, c.lines) << c.input;
        EXPECT_EQ(s.text, QString::fromLatin1(c.text)) << c.input;
    }
}

TEST(IsWebAddress, LongerThanSixNoBlankAndAnHttpOrHttpsStart)
{
    // The scheme is matched without regard to case, and the length must exceed six. "HTTP:ab" has
    // seven characters and passes, while "HTTP:a" has six and fails. Likewise "HTTPS:/" passes and
    // "https:" fails. A leading blank also fails.
    const std::pair<const char *, bool> cases[] = {
        {"http://example.org/a.html", true},
        {"http://example.org/a.html cats", false},
        {"HTTP:ab", true},
        {"HTTP:a", false},
        {"hTtP://x", true},
        // Today's pages are mostly https.
        {"https://example.org/", true},
        {"HTTPS:/", true},
        {"https:", false},
        {"ftp://example.org/", false},
        {"www.example.org", false},
        {" http://example.org/", false},
        {"", false},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(isWebAddress(QString::fromLatin1(text)), expected) << text;
}

// Before each test the controller is started on the sandbox's data home; ControllerParts supplies
// both.
class ControllerSubstrings : public ::testing::Test, protected ControllerParts
{
protected:
    void SetUp() override { controller.startUp(sandbox.dataHome()); }
};

TEST_F(ControllerSubstrings, EditorDropAndClearSetLinesTextAndFlag)
{
    // The steps below give three emissions: the editor set, the empty set and the drop. The null
    // drop adds none, and the clear brings the total to four.
    QSignalSpy changed(&controller, &Controller::substringsChanged);
    EXPECT_FALSE(controller.substringsFlag());

    // The trailing empty editor line is dropped, so only "red car" is stored and the flag turns
    // on.
    controller.setSubstrings(QStringList{"red car", ""});
    EXPECT_EQ(controller.searchExtras().substringLines, QStringList{"red car"});
    EXPECT_EQ(controller.substringText(), " red car");
    EXPECT_TRUE(controller.substringsFlag());

    // An editor holding nothing turns the flag off.
    controller.setSubstrings(QStringList{});
    EXPECT_TRUE(controller.substringText().isEmpty());
    EXPECT_FALSE(controller.substringsFlag());

    // A drop follows the dropped-text rules: the empty last piece is kept as a line and the phrase
    // ends in trailing spaces.
    EXPECT_TRUE(controller.setDroppedSubstrings("one\r\n"));
    EXPECT_EQ(controller.searchExtras().substringLines, (QStringList{"one", ""}));
    EXPECT_EQ(controller.substringText(), " one   ");
    EXPECT_TRUE(controller.substringsFlag());
    ASSERT_EQ(changed.size(), 3);
    // The signal's first argument carries the new line list.
    EXPECT_EQ(changed.last().at(0).toStringList(), (QStringList{"one", ""}));

    // A drop of nothing changes nothing and reports nothing.
    EXPECT_FALSE(controller.setDroppedSubstrings(QString()));
    EXPECT_EQ(controller.substringText(), " one   ");
    EXPECT_EQ(changed.size(), 3);

    controller.clearSubstrings();
    EXPECT_TRUE(controller.searchExtras().substringLines.isEmpty());
    EXPECT_TRUE(controller.substringText().isEmpty());
    EXPECT_FALSE(controller.substringsFlag());
    EXPECT_EQ(changed.size(), 4);
}

// The phrase is not stored, only the lines: a search opened again (also
// after a restart) reads its phrase from them.
TEST(SubstringsKept, AnOpenedSearchRebuildsItsPhraseFromItsLines)
{
    FakeCrawlStore store;
    store.createSearchStore("cats.dat");
    CrawlState state;
    CrawlCounters counters;
    SearchParameters parameters;
    SearchRun saved;
    const Substrings dropped = splitDroppedText("red car\r\nnear the river");
    saved.extras.substringLines = dropped.lines;
    saved.substringText = dropped.text;
    // Both keepers share the same store, state, counters and parameters; only the SearchRun
    // differs, so whatever load fills in came from save.
    ParameterRecordKeeper(store, saved, state, counters, parameters).save();

    SearchRun opened;
    ASSERT_TRUE(ParameterRecordKeeper(store, opened, state, counters, parameters).load());
    EXPECT_EQ(opened.extras.substringLines, (QStringList{"red car", "near the river"}));
    // The dropped phrase was " red car near the river  " with two trailing spaces. The reopened
    // phrase has none, so it is rebuilt from the lines in the editor style rather than read back.
    EXPECT_EQ(opened.substringText, " red car near the river");
    EXPECT_TRUE(opened.substringsSet());
}

} // namespace
