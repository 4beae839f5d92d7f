#include "html/webaddress.h"

#include <QList>

#include <gtest/gtest.h>

namespace {
constexpr const char *kPage = "http://h/d/p.html";

struct Case
{
    const char *link;
    const char *expected;
};
} // namespace

TEST(WebAddressBase, ResolvesLinksAsABrowserDoes)
{
    const WebAddressBase page(kPage);
    ASSERT_TRUE(page.isValid());
    const Case cases[] = {
        // Dot segments all go, and ".." never climbs above the host.
        {"./x/./y/../z.jpg", "http://h/d/x/z.jpg"},
        {"../a.jpg", "http://h/a.jpg"},
        {"../../up/../a.jpg", "http://h/a.jpg"},
        {"/img/x.gif", "http://h/img/x.gif"},
        {"//cdn.x/a.gif", "http://cdn.x/a.gif"},
        {"///cdn.x/a.gif", "http://cdn.x/a.gif"},
        {"?page=2#top", "http://h/d/p.html?page=2"},
        {"p.html?a=1&b=2", "http://h/d/p.html?a=1&b=2"},
        {"www.h.x", "http://h/d/www.h.x"},
        // Schemes in any letter case; scheme and host lower-cased, the
        // default port dropped, the path kept as written.
        {"HTTP://WWW.H.X:8080/A.JPG", "http://www.h.x:8080/A.JPG"},
        {"hTTpS://h:443/x", "https://h/x"},
        {"http://h", "http://h/"},
        {"http://127.0.0.1:80/", "http://127.0.0.1/"},
        {"http://u:p@h:8080/x", "http://u:p@h:8080/x"},
        // Backslashes before the query are slashes; the page's own scheme
        // may be written without slashes.
        {"..\\img\\a.jpg", "http://h/img/a.jpg"},
        {"http:\\\\o\\x.jpg?a\\b", "http://o/x.jpg?a%5Cb"},
        {"http:foo.jpg", "http://h/d/foo.jpg"},
        {"http:/x.jpg", "http://h/x.jpg"},
        {"https:o/x.jpg", "https://o/x.jpg"},
        {"http:///o/x.jpg", "http://o/x.jpg"},
        // Blanks around go, tabs and line breaks inside go, blanks inside
        // are sent as %20.
        {" \n my pic.jpg\t ", "http://h/d/my%20pic.jpg"},
        {"a\tb\r\nc.jpg", "http://h/d/abc.jpg"},
        {"a.php?q=a b", "http://h/d/a.php?q=a%20b"},
        // Encoded once: what is already encoded stays, what a request may
        // not carry is encoded, escapes of plain characters are decoded.
        {"it's,a(1)!.jpg", "http://h/d/it's,a(1)!.jpg"},
        {"100%25.jpg", "http://h/d/100%25.jpg"},
        {"100%.jpg", "http://h/d/100%25.jpg"},
        {"%7e%2a%41%2f.jpg", "http://h/d/~%2AA%2F.jpg"},
        {"x[1]{2}\"<>`.jpg", "http://h/d/x[1]%7B2%7D%22%3C%3E%60.jpg"},
        {"caf\xC3\xA9.jpg", "http://h/d/caf%C3%A9.jpg"},
        {"caf\xE9.jpg", "http://h/d/caf%E9.jpg"},
        {"http://B\xC3\xBC"
         "cher.de/x",
         "http://xn--bcher-kva.de/x"},
        // The separators of a link record never appear in an address.
        {"a|b**c***.jpg?x=|", "http://h/d/a%7Cb%2A*c%2A%2A*.jpg?x=%7C"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(page.resolve(c.link), QByteArray(c.expected)) << c.link;

    EXPECT_EQ(WebAddressBase("https://h/d/").resolve("//cdn/x.gif"), QByteArray("https://cdn/x.gif"));
    EXPECT_EQ(WebAddressBase("http://h/list?p=1").resolve("?p=2"), QByteArray("http://h/list?p=2"));
}

TEST(WebAddressBase, PlainLinksJoinedDirectlyAgreeWithTheFullResolution)
{
    // Plain relative links skip QUrl; a fragment, dropped in the end, sends
    // the same link the full way, so both roads can be compared.
    const char *const links[] = {
        "a.jpg",
        "a/b/",
        "/",
        "/x",
        "?",
        "?a=1/../b",
        "..",
        ".",
        "./",
        "../",
        "a/..",
        "a/.",
        "/..",
        "/./a",
        "../../../../x",
        "x/..//y/./z/..",
        "a/...b/..c",
        ".../x",
        "a..",
        "/a/b/../../..?q=./..",
        "a:b/c",
        "/a:b",
        "?x:y",
        "!$&'()+,;=@~-_.",
        "a@b/c:d",
        "a//b",
        "x//y/..//z//",
        "//",
        "?a//b",
    };
    for (const char *base : {kPage, "http://h/", "https://u@h:8080/a/b?q=1", "http://h/a/b/", "http://h//a//b?c//d"}) {
        const WebAddressBase page(base);
        for (const char *link : links)
            EXPECT_EQ(page.resolve(link), page.resolve(QByteArray(link) + '#')) << base << " + " << link;
    }
}

TEST(WebAddressBase, GivesNothingForLinksThatAreNoWebAddress)
{
    const WebAddressBase page(kPage);
    const char *const links[] = {
        "",
        "  \t",
        "#",
        "#top",
        "mailto:me@h",
        "javascript:void(0)",
        "JavaScript:x()",
        "data:image/png;base64,AAAA",
        "tel:+1234",
        "ftp://h/x.jpg",
        "file:///c:/x.jpg",
        "c:\\pics\\x.jpg",
        "http://",
        "http:///",
        "//",
        "http://a b/x.jpg",
        "http://[zz]/x.jpg",
        "http://:80/x.jpg",
    };
    for (const char *link : links)
        EXPECT_TRUE(page.resolve(link).isEmpty()) << link;

    // A control byte inside the link drops it; around it, it is trimmed.
    for (const QByteArray &link : {QByteArray("a\0b.jpg", 7),
                                   QByteArray("a\x01"
                                              "b.jpg"),
                                   QByteArray("a\x7F"
                                              "b.jpg")})
        EXPECT_TRUE(page.resolve(link).isEmpty()) << link.toPercentEncoding().constData();
    EXPECT_EQ(page.resolve(QByteArray("\0a.jpg\x1F", 7)), QByteArray("http://h/d/a.jpg"));

    // Up to kLongestAddress characters are kept.
    const QByteArray prefix = "http://h/";
    const QByteArray longest = prefix + QByteArray(kLongestAddress - prefix.size(), 'x');
    EXPECT_EQ(page.resolve(longest), longest);
    EXPECT_TRUE(page.resolve(longest + 'x').isEmpty());

    // Without a valid base only absolute links resolve.
    for (const char *base : {"", "h/d/p.html", "ftp://h/", "mailto:x"}) {
        const WebAddressBase invalid(base);
        EXPECT_FALSE(invalid.isValid()) << base;
        EXPECT_TRUE(invalid.resolve("a.jpg").isEmpty()) << base;
        EXPECT_TRUE(invalid.resolve("//h/a.jpg").isEmpty()) << base;
        EXPECT_EQ(invalid.resolve("HTTP://H/./a.jpg"), QByteArray("http://h/a.jpg")) << base;
    }
}

TEST(WebAddress, MergesRepeatedSlashesInThePathOnly)
{
    // One file under two spellings is one address: requested once, saved
    // under one name.
    const WebAddressBase page(kPage);
    const Case links[] = {
        {"images//a.png", "http://h/d/images/a.png"},
        {"images///a.png", "http://h/d/images/a.png"},
        {"/x//y//z.jpg", "http://h/x/y/z.jpg"},
        {"a//b c.jpg", "http://h/d/a/b%20c.jpg"}, // the way through QUrl
        {"a//../b.jpg", "http://h/d/a/b.jpg"}, // dot segments first, as a browser sends it
        {"http://o//x//y.jpg", "http://o/x/y.jpg"},
        {"//cdn//x.gif", "http://cdn/x.gif"},
        // The query keeps its slashes, and so does the "//" before the host.
        {"a//b.jpg?u=http://o//x", "http://h/d/a/b.jpg?u=http://o//x"},
        {"?q=a//b", "http://h/d/p.html?q=a//b"},
        {"a//b.jpg#f//g", "http://h/d/a/b.jpg"},
    };
    for (const Case &c : links)
        EXPECT_EQ(page.resolve(c.link), QByteArray(c.expected)) << c.link;

    // A page requested with its slashes merged resolves its links there.
    const WebAddressBase doubled("http://h/d//e//p.html");
    EXPECT_EQ(doubled.resolve("../x.png"), QByteArray("http://h/d/x.png"));
    EXPECT_EQ(doubled.resolve("x y.png"), QByteArray("http://h/d/e/x%20y.png"));
    EXPECT_EQ(doubled.resolve("?a=//"), QByteArray("http://h/d/e/p.html?a=//"));

    const Case addresses[] = {
        {"http://h//a//b.png", "http://h/a/b.png"},
        {"http://h//", "http://h/"},
        {"HTTPS://u:p@H:8080//a///", "https://u:p@h:8080/a/"},
        {"http://h/a//?x=//y", "http://h/a/?x=//y"},
        {"images//a.png", "images//a.png"}, // no absolute address: as it is
    };
    for (const Case &c : addresses)
        EXPECT_EQ(canonicalUrl(c.link), QByteArray(c.expected)) << c.link;
    EXPECT_EQ(canonicalUrl("http://h/d//images/a.png"), page.resolve("images/a.png"));
}

TEST(CanonicalUrl, GivesOneSpellingPerAddress)
{
    const Case cases[] = {
        {"HTTP://Example.COM:80/a/./b/../c.jpg#x", "http://example.com/a/c.jpg"},
        {"https://h:443", "https://h/"},
        {"https://h:80/", "https://h:80/"},
        {"http://h:8080/A%2fb%7E%7e", "http://h:8080/A%2Fb~~"},
        {"http://h/a b.jpg", "http://h/a%20b.jpg"},
        {"http://h/a**b", "http://h/a%2A*b"},
        {"http://h/?", "http://h/?"},
        // Anything that is no absolute web address stays as it is.
        {"x.jpg", "x.jpg"},
        {"mailto:x@h", "mailto:x@h"},
        {"http://a b/", "http://a b/"},
        {"", ""},
    };
    for (const Case &c : cases) {
        const QByteArray canonical = canonicalUrl(c.link);
        EXPECT_EQ(canonical, QByteArray(c.expected)) << c.link;
        EXPECT_EQ(canonicalUrl(canonical), canonical) << c.link;
    }
    // Spellings of one address meet.
    const QByteArray same = canonicalUrl("http://h/p.html?a=1");
    for (const char *spelling : {"HTTP://H/p.html?a=1#x", "http://h:80/./p.html?a=1", "http://h/x/../p.html?a=%31",
                                 " http://h/p.html?a=1\n", "http://h/p.html?a=1#"})
        EXPECT_EQ(canonicalUrl(spelling), same) << spelling;
    // What the page resolves is already canonical.
    EXPECT_EQ(canonicalUrl(WebAddressBase(kPage).resolve("../A B/c**.jpg#f")), QByteArray("http://h/A%20B/c%2A*.jpg"));
}

TEST(CanonicalUrl, TheQuickLookAtTheBytesAgreesWithTheLongWay)
{
    // Addresses the quick look takes as canonical must come out of the full
    // resolution unchanged; near misses of every rule are among them.
    QList<QByteArray> paths = {"/",    "/a",     "/a//b",        "/./a",      "/a/.", "/a/..", "/a/../b", "/...",
                               "/.a",  "/a/.?x", "/a?b//c/../d", "/%20",      "/%41", "/%7e",  "/%7E",    "/%2f",
                               "/%2F", "/%",     "/%G0",         "/%C3%A9",   "/a#b", "",      "?q",      "/a**b",
                               "/a*b", "/a|b",   "/a b",         "/\xc3\xa9", "/[x]"};
    for (int c = 0x21; c < 0x7F; ++c) {
        paths.append(QByteArray("/a") + char(c) + "b");
        paths.append(QByteArray("/?a") + char(c) + "b");
    }
    for (int byte = 0; byte < 256; ++byte)
        paths.append("/x%" + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0'));
    const char *const hosts[] = {"h",          "example.com", "a-b.c",     "127.0.0.1", "127.1",
                                 "0x7f.0.0.1", "1.2.3.04",    "256.0.0.1", "1.2.3.4.5", "123.a",
                                 "a.123",      "h:8080",      "h:80",      "h:443",     "h:0",
                                 "h:08080",    "h:65535",     "h:65536",   "h:",        "xn--bcher-kva.example",
                                 "H",          "-a.b",        "a-.b",      "a..b",      "a.",
                                 "u@h",        "[::1]"};
    int quick = 0;
    for (const char *scheme : {"http://", "https://"}) {
        for (const char *host : hosts) {
            for (const QByteArray &path : paths) {
                const QByteArray address = scheme + QByteArray(host) + path;
                if (!isCanonicalUrl(address))
                    continue;
                ++quick;
                EXPECT_EQ(WebAddressBase(address).resolve(address), address) << address.constData();
            }
        }
    }
    EXPECT_GT(quick, 1000);
    for (const char *canonical : {"http://example.com/a/b.jpg?x=1&y=%20", "https://127.0.0.1:8443/", "http://h/?"})
        EXPECT_TRUE(isCanonicalUrl(canonical)) << canonical;
}
