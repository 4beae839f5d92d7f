/*
 * Checks which charset a page title is decoded with. titleOf scans one page through a PageScanHook
 * that writes the title into a string it is given. It reports that string. The first test covers
 * UTF-8, undeclared bytes, a charset from the response's Content-Type, from meta charset, from
 * meta http-equiv, and an unknown charset. The second calls the two charset finders directly.
 */
#include "html/pagescanhook.h"
#include "html/tagscanner.h"
#include "html/textdecoding.h"

#include <gtest/gtest.h>

namespace {

// The title a page gives a search, scanned as the crawl scans a first page.
QString titleOf(const QByteArray &page, const QByteArray &contentType = {})
{
    TagScanner scanner;
    PageScanSettings settings;
    QString title;
    const bool wanted = true;
    // The hook writes the title through this reference; found receives the page's records, which
    // are ignored here.
    PageScanHook hook(scanner, settings, PageTitleRef{title, wanted});
    QList<QByteArray> found;
    // An empty contentType leaves the choice to the page's own declarations or to the fallback.
    hook.scan(page, "http://h/p.html", 1, found, contentType);
    return title;
}

} // namespace

TEST(PageTitle, isReadInTheCharsetTheResponseOrThePageDeclares)
{
    struct Case
    {
        QByteArray page;
        QByteArray contentType;
        QString title;
    };
    const Case cases[] = {
        {"<title>Caf\xc3\xa9</title>", "text/html", QString::fromUtf8("Caf\xc3\xa9")},
        // Not UTF-8 and nothing declared: Latin-1 as browsers read it, never
        // U+FFFD.
        {"<title>Caf\xe9 \x93quoted\x94</title>", {}, QString::fromUtf8("Caf\xc3\xa9 \xe2\x80\x9cquoted\xe2\x80\x9d")},
        {"<title>\xcf\xf0\xe8\xe2\xe5\xf2</title>", "text/html; charset=Windows-1251",
         QString::fromUtf8("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82")},
        {"<meta charset=\"koi8-r\"><title>\xf0\xd2\xc9\xd7\xc5\xd4</title>",
         {},
         QString::fromUtf8("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82")},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-15\"><title>\xa4 5</title>",
         {},
         QString::fromUtf8("\xe2\x82\xac"
                           " 5")},
        // A charset nobody knows: Latin-1 still gives a readable name.
        {"<title>Caf\xe9</title>", "text/html; charset=x-unknown", QString::fromUtf8("Caf\xc3\xa9")},
    };
    for (const Case &c : cases) {
        const QString title = titleOf(c.page, c.contentType);
        EXPECT_EQ(title, c.title) << c.page.constData();
        // Whatever the charset, a title must never carry U+FFFD.
        EXPECT_FALSE(title.contains(QChar::ReplacementCharacter)) << c.page.constData();
    }
}

TEST(PageTitle, charsetIsFoundInContentTypeAndMetaSpellings)
{
    // Quotes are stripped and the name is lower-cased; a Content-Type without charset gives an
    // empty result.
    EXPECT_EQ(charsetOfContentType("text/html;charset=\"UTF-8\""), "utf-8");
    EXPECT_EQ(charsetOfContentType("text/html"), "");
    EXPECT_EQ(declaredPageCharset("<html><META CHARSET=Shift_JIS>"), "shift_jis");
    // Only a tag's attribute declares a charset, not the same words in body text.
    EXPECT_EQ(declaredPageCharset("<p>charset=utf-8</p>"), "");
}
