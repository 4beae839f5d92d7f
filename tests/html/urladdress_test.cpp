#include "html/urladdress.h"

#include <gtest/gtest.h>

namespace {
struct Case
{
    const char *input;
    const char *expected;
};
struct ResolveCase
{
    const char *base;
    const char *text;
    const char *expected;
};
} // namespace

TEST(ResolveUrl, MakesTheLeadingAddressAbsolute)
{
    const ResolveCase cases[] = {
        {"http://h/a/b/", "../up.html|2|0|0|0|*#http://h/a/b/p.html|", "http://h/a/up.html|2|0|0|0|*#http://h/a/b/p.html|"},
        {"http://h/a/b/", "../../up.html|*#x/|", "http://h/a/../up.html|*#x/|"},
        {"http://h/a/", "/img/x.gif|1|0|0|0|*#http://h/a/p|", "http://h/img/x.gif|1|0|0|0|*#http://h/a/p|"},
        {"http://h/a/", "//cdn/x.gif|*#/|", "http://h//cdn/x.gif|*#/|"},
        {"http://h/a/", "http://o/y.jpg|0|0|0|0|*#http://h/a/p|", "http://o/y.jpg|0|0|0|0|*#http://h/a/p|"},
        {"http://h/a/", "https://o/y.jpg|*#/|", "https://o/y.jpg|*#/|"},
        {"http://h/a/", "www.h|2|0|0|0|*#http://h/a/p|", "www.h|2|0|0|0|*#http://h/a/p|"},
        {"http://h/a/", "HTTP://o/y|*#/|", "http://h/a/HTTP://o/y|*#/|"},
        {"http://h/a/", "#top|2|0|0|0|*#http://h/a/p|", "http://h/a/#top|2|0|0|0|*#http://h/a/p|"},
        {"http://h/d/", "t/7.jpg|0|80|0|0|**view.html?id=7|2|0|0|0|*#http://h/d/p.html|",
         "http://h/d/t/7.jpg|0|80|0|0|**view.html?id=7|2|0|0|0|*#http://h/d/p.html|"},
        {"http://h/a/", "x.jpg", "http://h/a/x.jpg"},
        {"nohost", "/x|", "nohost/x|"},
        {"/", "../x/", "x/"},
        {"", "../x/", "x/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolveUrl(c.base, c.text), QByteArray(c.expected)) << c.base << " + " << c.text;
}

TEST(WebDirectoryOf, CutsAfterTheDirectorySlash)
{
    const Case cases[] = {
        {"http://h", "http://h/"},
        {"http://h/", "http://h/"},
        {"http://h/a/b.jpg", "http://h/a/"},
        {"http://h/a/p.php?x=1/2", "http://h/a/"},
        {"p.php?x=1/2", ""},
        {"noslash", ""},
        {"/x", "/"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WebDirectoryOf(c.input), QByteArray(c.expected)) << c.input;
}

TEST(OriginalNameOf, TakesTheTextAfterTheLastSlash)
{
    const Case cases[] = {
        {"http://h/a/pic.php?id=3", "pic.php?id=3"},
        {"http://h/a/", ""},
        {"name.jpg", "name.jpg"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OriginalNameOf(c.input), QByteArray(c.expected)) << c.input;
}

TEST(SiteRootOf, KeepsSchemeAndHost)
{
    const Case cases[] = {
        {"http://h/a/b.html", "http://h/"},
        {"http://h", "http://"},
        {"https://h.example/x", "https://h.example/"},
        {"www.h/x", "www.h/"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SiteRootOf(c.input), QByteArray(c.expected)) << c.input;
}

TEST(NormaliseStartUrl, AddsSchemeAndDirectorySlash)
{
    const Case cases[] = {
        {"www.h", "http://www.h/"},
        {"http://h/pics", "http://h/pics/"},
        {"http://h/a.html", "http://h/a.html"},
        {"http://h/p?x", "http://h/p?x"},
        {"http://h.example", "http://h.example/"},
        {"http://h/", "http://h/"},
        // A typed https address keeps its scheme, in any letter case.
        {"https://h/", "https://h/"},
        {"https://h", "https://h/"},
        {"HTTPS://h/pics", "HTTPS://h/pics/"},
        {"Http://h", "Http://h/"},
        {"ftp://h", "http://ftp://h/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormaliseStartUrl(c.input), QByteArray(c.expected)) << c.input;
}
