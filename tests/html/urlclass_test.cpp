/*
 * Checks that classifyUrl sorts addresses by spelling alone: a query hides any extension,
 * "photojpg" counts as JPEG without a dot, and mpeg, mpg and exe endings are refused.
 */
#include "html/urlclass.h"

#include <gtest/gtest.h>

TEST(ClassifyUrl, ClassesBySpelling)
{
    const struct
    {
        const char *url;
        int expected;
    } cases[] = {
        {"http://h/a/", UrlPage},
        {"http://h/a.JPEG", UrlJpeg},
        {"http://h/a.jpg", UrlJpeg},
        {"http://h/photojpg", UrlJpeg},
        {"http://h/x.png", UrlPng},
        {"http://h/x.Gif", UrlGif},
        {"http://h/x.webp", UrlWebp},
        {"http://h/x.AVIF", UrlAvif},
        {"http://h/x.webp?w=200", UrlPage},
        {"http://h/x.webm", UrlPage},
        {"http://h/v.mpeg", UrlRefused},
        {"http://h/v.MPG", UrlRefused},
        {"http://h/setup.exe", UrlRefused},
        {"http://h/s.exe?x=1", UrlPage},
        {"http://h/img.php?f=a.jpg", UrlPage},
        {"http://h/file.zip", UrlPage},
        {"http://h/index.html", UrlPage},
        {"http://h", UrlPage},
        {"", UrlPage},
        {"jp", UrlPage},
        {"exe", UrlPage},
    };
    for (const auto &c : cases)
        EXPECT_EQ(classifyUrl(c.url), c.expected) << c.url;
}

// Only the last three letters count, in any case, so a ".jpeg" name fails and names under three
// letters never match.
TEST(IsJpegName, LastThreeLettersOnly)
{
    EXPECT_TRUE(isJpegName("a.JpG"));
    EXPECT_TRUE(isJpegName("jpg"));
    EXPECT_FALSE(isJpegName("a.jpeg"));
    EXPECT_FALSE(isJpegName("pg"));
}
