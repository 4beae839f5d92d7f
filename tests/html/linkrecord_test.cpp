#include "html/linkrecord.h"

#include <gtest/gtest.h>

TEST(LinkRecord, EncodesWithAndWithoutPair)
{
    urlinfo plain;
    plain.Url = "a.jpg";
    plain.Width = 120;
    plain.Height = 90;
    plain.PageUrl = "http://h/d/p.html";
    EXPECT_EQ(encodeLinkRecord(plain), QByteArray("a.jpg|0|120|90|0|*#http://h/d/p.html|"));

    urlinfo paired = plain;
    paired.HasPair = true;
    paired.PairUrl = "view.html?id=7";
    paired.PairKind = UrlPage;
    EXPECT_EQ(encodeLinkRecord(paired), QByteArray("a.jpg|0|120|90|0|**view.html?id=7|2|0|0|0|*#http://h/d/p.html|"));

    urlinfo blank = plain;
    blank.Url = " \t ";
    EXPECT_TRUE(encodeLinkRecord(blank).isEmpty());
    blank.Url.clear();
    EXPECT_TRUE(encodeLinkRecord(blank).isEmpty());
}

TEST(LinkRecord, DecodeGivesBackEveryField)
{
    urlinfo r;
    r.PageUrl = "http://h/d/p.html";
    r.Url = "http://h/d/t/7.jpg";
    r.Width = 80;
    r.Height = -3;
    r.Reserved = 5;
    r.Kind = UrlJpeg;
    EXPECT_EQ(decodeLinkRecord(encodeLinkRecord(r)), r);
    r.HasPair = true;
    r.PairUrl = "big.jpg";
    r.PairKind = UrlJpeg;
    r.PairWidth = 1;
    r.PairHeight = 2;
    r.PairReserved = 3;
    EXPECT_EQ(decodeLinkRecord(encodeLinkRecord(r)), r);
}

TEST(LinkRecord, DecodesDamagedTexts)
{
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
        const urlinfo r = decodeLinkRecord(c.text);
        EXPECT_EQ(r.Url, QByteArray(c.url)) << c.text;
        EXPECT_EQ(r.Kind, c.kind) << c.text;
        EXPECT_EQ(r.Width, c.width) << c.text;
        EXPECT_EQ(r.HasPair, c.hasPair) << c.text;
        EXPECT_EQ(r.PageUrl, QByteArray(c.pageUrl)) << c.text;
    }
}

TEST(ReadField, StepsOverTheBar)
{
    qsizetype position = 0;
    const QByteArrayView text = "ab||c";
    EXPECT_EQ(readField(text, position), QByteArray("ab"));
    EXPECT_EQ(position, 3);
    EXPECT_EQ(readField(text, position), QByteArray(""));
    EXPECT_EQ(readField(text, position), QByteArray("c"));
    EXPECT_EQ(position, 5);
    EXPECT_EQ(readField(text, position), QByteArray(""));
    EXPECT_EQ(position, 5);
}
