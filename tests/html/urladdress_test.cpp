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

TEST(ResolveUrl, ResolvesTheLeadingAddressOfStoredAndNewRecords)
{
    const ResolveCase cases[] = {
        {"http://h/a/b/", "../up.html|2|0|0|0|*#http://h/a/b/p.html|",
         "http://h/a/up.html|2|0|0|0|*#http://h/a/b/p.html|"},
        {"http://h/a/b/", "../../../up.html|*#x/|", "http://h/up.html|*#x/|"},
        {"http://h/a/", "//cdn/x.gif|*#/|", "http://cdn/x.gif|*#/|"},
        {"http://h/a/", "HTTP://O:80/y.jpg#f|0|0|0|0|*#http://h/a/p|", "http://o/y.jpg|0|0|0|0|*#http://h/a/p|"},
        {"http://h/d/p.html", "?id=7|2|0|0|0|*#http://h/d/p.html|",
         "http://h/d/p.html?id=7|2|0|0|0|*#http://h/d/p.html|"},
        // A pair further on is not touched.
        {"http://h/d/", "t/7.jpg|0|80|0|0|**view.html?id=7|2|0|0|0|*#http://h/d/p.html|",
         "http://h/d/t/7.jpg|0|80|0|0|**view.html?id=7|2|0|0|0|*#http://h/d/p.html|"},
        // A stored pair: relative as older runs kept it, or absolute.
        {"http://h/d/", "view.html?id=7|2|0|0|0|*#http://h/d/p.html|",
         "http://h/d/view.html?id=7|2|0|0|0|*#http://h/d/p.html|"},
        {"http://h/d/", "http://h/d/view.html?id=7|2|0|0|0|*#http://h/d/p.html|",
         "http://h/d/view.html?id=7|2|0|0|0|*#http://h/d/p.html|"},
        // The pair row placeholder keeps its form behind the web directory.
        {"http://h/d/", "*#bbb.html|", "http://h/d/*#bbb.html|"},
        {"http://h/d/p.html", "*#bbb.html|", "http://h/d/*#bbb.html|"},
        // What is no web address stays as it is.
        {"http://h/a/", "#top|2|0|0|0|*#http://h/a/p|", "#top|2|0|0|0|*#http://h/a/p|"},
        {"http://h/a/", "mailto:me@h|2|0|0|0|*#http://h/a/p|", "mailto:me@h|2|0|0|0|*#http://h/a/p|"},
        {"nohost", "/x|", "/x|"},
        {"", "HTTP://H/x", "http://h/x"},
        {"http://h/a/", "x.jpg", "http://h/a/x.jpg"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolveUrl(c.base, c.text), QByteArray(c.expected)) << c.base << " + " << c.text;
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
        EXPECT_EQ(webDirectoryOf(c.input), QByteArray(c.expected)) << c.input;
}

TEST(OriginalNameOf, TakesTheTextAfterTheLastSlash)
{
    const Case cases[] = {
        {"http://h/a/pic.php?id=3", "pic.php?id=3"},
        {"http://h/a/", ""},
        {"name.jpg", "name.jpg"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(originalNameOf(c.input), QByteArray(c.expected)) << c.input;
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
        EXPECT_EQ(siteRootOf(c.input), QByteArray(c.expected)) << c.input;
}

TEST(WithinSite, TheSameHostAndPortWhetherHttpOrHttps)
{
    const struct
    {
        const char *root;
        const char *address;
        bool within;
    } cases[] = {
        {"http://h/", "http://h/a/b.html", true},
        {"http://h/", "https://h/a.html", true},
        {"https://h/", "http://h/a.html", true},
        {"http://h/", "https://h:443/a.html", true},
        {"http://h/", "http://H:80/a.html", true},
        {"http://h:8080/", "https://h:8080/x", true},
        {"http://ann@h/", "http://h/x", true},
        {"http://[::1]:8080/", "http://[::1]:8080/x", true},
        // Another port, another host or a host only named inside the address.
        {"http://h/", "http://h:8080/a.html", false},
        {"http://h:8080/", "http://h/a.html", false},
        {"http://h/", "http://www.h/a.html", false},
        {"http://h/", "http://h.evil/a.html", false},
        {"http://h/", "http://other/go?to=http://h/", false},
        {"http://[::1]:8080/", "http://[::1]/x", false},
        {"http://h/", "ftp://h/a.jpg", false},
        // A root without a scheme is looked for in the address.
        {"www.h/", "http://www.h/x", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withinSite(c.root, c.address), c.within) << c.root << " " << c.address;
}

TEST(NormaliseStartUrl, AddsSchemeAndARootSlashInCanonicalForm)
{
    const Case cases[] = {
        {"www.h", "http://www.h/"},
        // Fetched as typed: a path is not taken for a directory.
        {"http://h/pics", "http://h/pics"},
        {"http://h/strict", "http://h/strict"},
        {"http://h?q=1", "http://h/?q=1"},
        {"http://h/a.html", "http://h/a.html"},
        {"http://h/p?x", "http://h/p?x"},
        {"http://h.example", "http://h.example/"},
        {"http://h/", "http://h/"},
        // A typed https address keeps its scheme, typed in any letter case.
        {"https://h/", "https://h/"},
        {"https://h", "https://h/"},
        {"HTTPS://h/pics", "https://h/pics"},
        {"Http://h", "http://h/"},
        // The start site root must compare with the canonical addresses
        // found on its pages.
        {"http://WWW.H.x:80/a b.html#top", "http://www.h.x/a%20b.html"},
        {"ftp://h", "http://ftp/h"}, // a host "ftp" and a path "//h", its slashes merged
    };
    for (const auto &c : cases)
        EXPECT_EQ(normaliseStartUrl(c.input), QByteArray(c.expected)) << c.input;
}

TEST(StartAddressScheme, NamesTheSchemeButNotAHostsPort)
{
    const Case cases[] = {
        {"http://h/", "http"},
        {"HTTPS://h/", "https"},
        {"ftp://h/file", "ftp"},
        {"FILE:///etc/passwd", "file"},
        {"javascript:alert(1)", "javascript"},
        {"mailto:a@b.c", "mailto"},
        {"view-source:http://h/", "view-source"},
        {"www.h/a:b", ""}, // the colon stands after the host
        {"localhost:8080", ""}, // a host and its port, as typed without http://
        {"h.example:81/pics", ""},
        {"127.0.0.1:9/", ""},
        {"[::1]:80/", ""},
        {"www.h", ""},
        {":x", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(startAddressScheme(c.input), QByteArray(c.expected)) << c.input;
}
