/*
 * Checks the text filters of the page scan. splitKeywords turns text into upper-case word tokens,
 * and passesLinkTextTest holds a link's text against include and exclude words at a given level.
 * splitPhrase cuts a phrase into words that keep their case, and locatePhrase finds those words in
 * page markup, giving their byte span and reading the title on the way. The phrase tests feed
 * splitPhrase's words and count straight into locatePhrase.
 */
#include "html/keywordfilter.h"
#include "html/phrase.h"
#include "html/tagscanner.h"

#include <gtest/gtest.h>

// Blanks, commas, hyphens and bytes above 127 all separate words in these cases: "caf", then the
// two bytes of a UTF-8 é, then "s" gives CAF and S.
TEST(SplitKeywords, UpperCasesWordTokens)
{
    const struct
    {
        const char *text;
        QList<QByteArray> expected;
    } cases[] = {
        {"red  car,boat", {"RED", "CAR", "BOAT"}},
        {"a,b", {"A", "B"}},
        {"cat-dog", {"CAT", "DOG"}},
        {"caf\xC3\xA9s x\xE9y", {"CAF", "S", "X", "Y"}},
        {"", {}},
    };
    for (const auto &c : cases) {
        // The list starts with a stale entry, so each case also checks that splitKeywords replaces
        // the contents rather than appending to them.
        QList<QByteArray> list{"stale"};
        splitKeywords(c.text, list);
        EXPECT_EQ(list, c.expected) << c.text;
    }
}

TEST(PassesLinkTextTest, IncludeAndExcludeOnTheStartPage)
{
    KeywordLimits limits;
    limits.filterByText = true;
    limits.includelist = {"CAT"};
    limits.excludelist = {"DOG"};
    // At level 1 a text passes when it holds an include word and no exclude word, matched in any
    // case and inside longer words (" my cats", " Catalog"); level 2, an empty text and
    // filterByText off all pass.
    const struct
    {
        const char *text;
        int level;
        bool filterByText;
        bool passes;
    } cases[] = {
        {" my cats", 1, true, true}, {" Catalog", 1, true, true},     {" cat and dog", 1, true, false},
        {" a bird", 1, true, false}, {" cat and dog", 2, true, true}, {"", 1, true, true},
        {" a bird", 1, false, true},
    };
    for (const auto &c : cases) {
        // One limits object serves every case, and only the last case turns filterByText off.
        limits.filterByText = c.filterByText;
        EXPECT_EQ(passesLinkTextTest(c.text, c.level, limits), c.passes) << c.text << " level " << c.level;
    }
}

// Exclusion words alone drop only the links that hold them.
TEST(PassesLinkTextTest, WithoutIncludeWordsOnlyTheExcludeWordsApply)
{
    KeywordLimits limits;
    limits.filterByText = true;
    limits.excludelist = {"DOG"};
    EXPECT_TRUE(passesLinkTextTest(" cat", 1, limits));
    EXPECT_TRUE(passesLinkTextTest(" a bird", 1, limits));
    EXPECT_FALSE(passesLinkTextTest(" hot dogs", 1, limits));
    limits.excludelist.clear();
    EXPECT_TRUE(passesLinkTextTest(" cat", 1, limits));
}

TEST(SplitPhrase, KeepsCaseAndAtMostAThousandWords)
{
    QList<QByteArray> words;
    EXPECT_EQ(splitPhrase(" Big cat\n big, CAT", words), 4);
    EXPECT_EQ(words, (QList<QByteArray>{"Big", "cat", "big", "CAT"}));
    QByteArray many;
    for (int i = 0; i < 1005; ++i)
        many += " w" + QByteArray::number(i);
    // Of 1005 words only the first 1000 are kept and counted, so the last one is w999.
    EXPECT_EQ(splitPhrase(many, words), 1000);
    EXPECT_EQ(words.last(), QByteArray("w999"));
}

TEST(LocatePhrase, FindsTheLinkThatHoldsThePhrase)
{
    const struct
    {
        const char *page;
        const char *phrase;
        const char *span; // the located text, or nullptr when not found
    } cases[] = {
        {"<p>a <a href=x.html>big, <b>cat</b></a>", "big cat", "<a href=x.html>big, <b>cat"},
        {"<p>big big cat</p>", "big cat", nullptr},
        {"<p>big <i title=cat>x</i> cat", "big cat", nullptr},
        {"<p>Big cat", "big cat", nullptr},
        {"<ABBR>x</ABBR> big cat", "big cat", "<ABBR>x</ABBR> big cat"},
        {"plain big cat here", "big cat", "big cat"},
        {"<a href=y>one</a> big", "big", "<a href=y>one</a> big"},
        {"big", "big cat", nullptr},
        {"", "x", nullptr},
    };
    // The words must appear in order and with their case. Tags between them are skipped, but a
    // word inside an attribute (title=cat) does not match; inside a link the span begins at its
    // <a> tag.
    for (const auto &c : cases) {
        QList<QByteArray> words;
        const int count = splitPhrase(c.phrase, words);
        TagScanner scanner;
        QString title;
        const bool wanted = true;
        const QByteArrayView page(c.page);
        const PhraseSpan span = locatePhrase(scanner, page, words, count, PageTitleRef{title, wanted});
        if (!c.span) {
            EXPECT_FALSE(span.found()) << c.page;
            EXPECT_EQ(span.start, 0);
            EXPECT_EQ(span.end, 0);
        } else {
            ASSERT_TRUE(span.found()) << c.page;
            // start and end are byte offsets into the page, so the slice is the located text
            // itself.
            EXPECT_EQ(page.sliced(span.start, span.end - span.start), QByteArrayView(c.span)) << c.page;
        }
    }
}

TEST(LocatePhrase, TakesTheTitleOnTheWay)
{
    QList<QByteArray> words;
    const int count = splitPhrase("cat", words);
    TagScanner scanner;
    QString title;
    const bool wanted = true;
    // The title comes before the phrase, yet locatePhrase still reads it while it looks for "cat".
    const PhraseSpan span = locatePhrase(scanner, "<title>My Cats</title><a href=c.html>cat</a>", words, count,
                                         PageTitleRef{title, wanted});
    EXPECT_TRUE(span.found());
    EXPECT_EQ(title, QStringLiteral("My Cats"));
}
