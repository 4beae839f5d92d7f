/*
 * Checks the text form of a found link. encodeLinkRecord writes fields between bars, a pair after
 * "**" and the page's address after "*#"; decodeLinkRecord reads them back, and readField takes
 * one bar-ended field at a time.
 */
#include "html/linkrecord.h"

#include <gtest/gtest.h>

TEST(LinkRecord, EncodesWithAndWithoutPair)
{
    FoundLink plain;
    plain.url = "a.jpg";
    plain.width = 120;
    plain.height = 90;
    plain.pageUrl = "http://h/d/p.html";
    // In order: url, kind, width, height and the reserved field, then the page's address after
    // "*#".
    EXPECT_EQ(encodeLinkRecord(plain), QByteArray("a.jpg|0|120|90|0|*#http://h/d/p.html|"));

    FoundLink paired = plain;
    paired.hasPair = true;
    paired.pairUrl = "view.html?id=7";
    paired.pairKind = UrlPage;
    // The pair's five fields follow "**" in the same order, and UrlPage is written as 2.
    EXPECT_EQ(encodeLinkRecord(paired), QByteArray("a.jpg|0|120|90|0|**view.html?id=7|2|0|0|0|*#http://h/d/p.html|"));

    FoundLink blank = plain;
    blank.url = " \t ";
    // A url made only of blanks gives no record at all, just as an empty one does.
    EXPECT_TRUE(encodeLinkRecord(blank).isEmpty());
    blank.url.clear();
    EXPECT_TRUE(encodeLinkRecord(blank).isEmpty());
}

TEST(LinkRecord, DecodeGivesBackEveryField)
{
    FoundLink r;
    r.pageUrl = "http://h/d/p.html";
    r.url = "http://h/d/t/7.jpg";
    r.width = 80;
    r.height = -3;
    r.reserved = 5;
    r.kind = UrlJpeg;
    EXPECT_EQ(decodeLinkRecord(encodeLinkRecord(r)), r);
    r.hasPair = true;
    r.pairUrl = "big.jpg";
    r.pairKind = UrlJpeg;
    r.pairWidth = 1;
    r.pairHeight = 2;
    r.pairReserved = 3;
    EXPECT_EQ(decodeLinkRecord(encodeLinkRecord(r)), r);
}

TEST(LinkRecord, DecodesDamagedTexts)
{
    // A width that is not a number, or does not fit an int, reads as 0, and a "**" with nothing
    // after it still marks a pair.
    const struct
    {
        const char *text;
        const char *url;
        int kind, width;
        bool hasPair;
        const char *pageUrl;
    } cases[] = {
        {"x.gif|1|abc||7|*#http://h/|", "x.gif", 1, 0, false, "http://h/"},
        {"x.gif|1|99999999999|", "x.gif", 1, 0, false, ".gif"},
        {"noseparators", "noseparators", 0, 0, false, "oseparators"},
        {"", "", 0, 0, false, ""},
        {"a|2|5|**", "a", 2, 5, true, ""},
    };
    for (const auto &c : cases) {
        const FoundLink r = decodeLinkRecord(c.text);
        EXPECT_EQ(r.url, QByteArray(c.url)) << c.text;
        EXPECT_EQ(r.kind, c.kind) << c.text;
        EXPECT_EQ(r.width, c.width) << c.text;
        EXPECT_EQ(r.hasPair, c.hasPair) << c.text;
        EXPECT_EQ(r.pageUrl, QByteArray(c.pageUrl)) << c.text;
    }
}

TEST(ReadField, StepsOverTheBar)
{
    qsizetype position = 0;
    const QByteArrayView text = "ab||c";
    EXPECT_EQ(readField(text, position), QByteArray("ab"));
    // The position steps past the bar; at the end of the text the field is empty and the position
    // stays put.
    EXPECT_EQ(position, 3);
    EXPECT_EQ(readField(text, position), QByteArray(""));
    EXPECT_EQ(readField(text, position), QByteArray("c"));
    EXPECT_EQ(position, 5);
    EXPECT_EQ(readField(text, position), QByteArray(""));
    EXPECT_EQ(position, 5);
}
