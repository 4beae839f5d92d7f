/*
 * Checks that pageSearchName names a search by its page title, with runs of spaces collapsed and
 * characters such as slash, colon and question mark turned into dashes. When the title is blank,
 * the name is built from the host and the last path segment, percent-decoded, with the scheme,
 * port and query left out.
 */
#include "history/pagesearchname.h"

#include <gtest/gtest.h>

TEST(PageSearchName, theTitleElseTheHostAndTheLastPartOfThePath)
{
    struct Case
    {
        const char *title;
        const char *address;
        QString name;
    };
    // A bracketed IPv6 host is expected to come out as "--1", one dash for each colon. No title
    // and no address give a null name.
    const Case cases[] = {
        {"Cats", "http://example.org/x.html", QStringLiteral("Cats")},
        {"  A  b ", "http://example.org/", QStringLiteral("A b")},
        {"a/b: c?", "http://example.org/", QStringLiteral("a-b- c-")},
        {"", "http://example.org/albums/summer.html?page=2", QStringLiteral("example.org summer.html")},
        {" ", "https://example.org:8080/albums/summer/", QStringLiteral("example.org summer")},
        {"", "http://example.org", QStringLiteral("example.org")},
        {"", "http://example.org/", QStringLiteral("example.org")},
        {"", "http://example.org/caf%C3%A9%20noir/", QStringLiteral("example.org caf\u00e9 noir")},
        {"", "http://example.org/a%2Fb%3Ac", QStringLiteral("example.org a-b-c")},
        {"", "http://[::1]/p.html", QStringLiteral("--1 p.html")},
        {"", "", QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(pageSearchName(QString::fromUtf8(c.title), c.address), c.name) << c.address;

    // A long last segment is cut to 200 bytes of UTF-8 on a whole character.
    const QString name =
        pageSearchName({}, "http://h/" + QByteArray(100, 'x') + QByteArray(100, 'e').replace("e", "%C3%A9"));
    EXPECT_LE(name.toUtf8().size(), 200);
    EXPECT_TRUE(name.startsWith(QStringLiteral("h xxx")));
    EXPECT_FALSE(name.contains(QChar(0xFFFD)));
}
