/*
 * Checks PageScanHook, which scans a page's markup and fills a list with link records resolved
 * against the page's address or its base. The helper found() runs one scan per call with a fresh
 * scanner and hook. The cases vary thumbnails mode, the level, size limits, keyword limits and the
 * addresses themselves, and compare the whole list of records. In thumbnails mode a picture inside
 * a link is written with the link's target as its pair; otherwise the link and the picture each
 * give a record of their own. The hook also collects the style sheets a page names, which
 * styleSheets() gives until the next scan.
 */
#include "html/pagescanhook.h"
#include "html/tagscanner.h"

#include <gtest/gtest.h>

namespace {
constexpr const char *kPage = "http://h/d/p.html";

struct HookCase
{
    const char *html;
    bool thumbnails;
    int level;
    QList<QByteArray> expected;
};

// The title is not wanted here. The list starts with an entry that no expected list holds, so
// every case also checks that a scan replaces what the list held.
QList<QByteArray> found(QByteArrayView html, bool thumbnails, int level, PageScanSettings settings = {},
                        QByteArrayView pageUrl = kPage)
{
    // The thumbnails argument wins over whatever the settings passed in hold.
    settings.thumbnails = thumbnails;
    TagScanner scanner;
    QString title;
    const bool wanted = false;
    PageScanHook hook(scanner, settings, PageTitleRef{title, wanted});
    QList<QByteArray> list{"left over from the last page"};
    hook.scan(html, pageUrl, level, list);
    return list;
}
} // namespace

TEST(PageScanHook, AddsRecordsByLevelAndMode)
{
    const char *thumbLink = R"(<a href="view.html?id=7"><img src="t/7.jpg" width=80></a>)";
    // In thumbnails mode, level 1 takes a picture paired with a page, level 2 takes only a picture
    // paired with a picture, and level 3 takes neither. Outside thumbnails mode a link to a
    // picture is taken even at level 5, but a link to a page only at level 1. mailto, .exe and
    // empty addresses give nothing, and int extremes of WIDTH and HEIGHT are written unchanged.
    const HookCase cases[] = {
        {thumbLink, true, 1, {"http://h/d/t/7.jpg|0|80|0|0|**http://h/d/view.html?id=7|2|0|0|0|*#http://h/d/p.html|"}},
        {thumbLink, true, 2, {}},
        {R"(<a href="7big.jpg"><img src="t/7.jpg"></a>)",
         true,
         2,
         {"http://h/d/t/7.jpg|0|0|0|0|**http://h/d/7big.jpg|0|0|0|0|*#http://h/d/p.html|"}},
        {R"(<a href="7big.jpg"><img src="t/7.jpg"></a>)", true, 3, {}},
        {R"(<a href="big.jpg">no picture</a>)", true, 1, {}},
        {"<a href=p.html><img src=abcdefg.jpg width=-2147483648 height=2147483647></a>",
         true,
         1,
         {"http://h/d/abcdefg.jpg|0|-2147483648|2147483647|0|**http://h/d/p.html|2|0|0|0|*#http://h/d/p.html|"}},
        {R"(<a href="page.html">no picture</a>)", true, 1, {"http://h/d/page.html|2|0|0|0|*#http://h/d/p.html|"}},
        {R"(<a href="big.jpg"><img src="t.jpg"></a>)",
         false,
         1,
         {"http://h/d/big.jpg|0|0|0|0|*#http://h/d/p.html|", "http://h/d/t.jpg|0|0|0|0|*#http://h/d/p.html|"}},
        {R"(<a href="big.jpg">)", false, 5, {"http://h/d/big.jpg|0|0|0|0|*#http://h/d/p.html|"}},
        {R"(<a href="x.exe"><a href="a.htm"><a href="">)", false, 1, {"http://h/d/a.htm|2|0|0|0|*#http://h/d/p.html|"}},
        {R"(<a href="ab.htm">)", false, 2, {}},
        {"<frame src=a.jpg><frame src=/f/b>",
         false,
         1,
         {"http://h/d/a.jpg|2|0|0|0|*#http://h/d/p.html|", "http://h/f/b|2|0|0|0|*#http://h/d/p.html|"}},
        {"<frame src=a.html>", false, 2, {}},
        {"<img src=page.html><img src=../up.png width=3 height=4><img src=' '><img>",
         false,
         9,
         {"http://h/d/page.html|2|0|0|0|*#http://h/d/p.html|", "http://h/up.png|4|3|4|0|*#http://h/d/p.html|"}},
        {"<a href=www.h.x>", false, 1, {"http://h/d/www.h.x|2|0|0|0|*#http://h/d/p.html|"}},
        {"<a href=mailto:me@h>", false, 1, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(found(c.html, c.thumbnails, c.level), c.expected) << c.html << " level " << c.level;
}

// However short its written address: a directory listing's links are
// "en/", "../" and "?C=N;O=D", an icon's source "a.gif".
TEST(PageScanHook, TakesLinksAndThumbnailsWhateverTheLengthOfTheirAddress)
{
    const HookCase cases[] = {
        {"<a href=en/>", false, 1, {"http://h/d/en/|2|0|0|0|*#http://h/d/p.html|"}},
        {"<a href=../>", false, 1, {"http://h/|2|0|0|0|*#http://h/d/p.html|"}},
        {"<a href=?p=2>", false, 1, {"http://h/d/p.html?p=2|2|0|0|0|*#http://h/d/p.html|"}},
        {"<a href=?C=N;O=D>", false, 1, {"http://h/d/p.html?C=N;O=D|2|0|0|0|*#http://h/d/p.html|"}},
        {"<a href=/abc/>", false, 1, {"http://h/abc/|2|0|0|0|*#http://h/d/p.html|"}},
        {"<a href=a.jpg>", false, 1, {"http://h/d/a.jpg|0|0|0|0|*#http://h/d/p.html|"}},
        {"<a href=a>", false, 1, {"http://h/d/a|2|0|0|0|*#http://h/d/p.html|"}},
        {"<a href=a.jpg><img src=a.gif></a>",
         true,
         1,
         {"http://h/d/a.gif|1|0|0|0|**http://h/d/a.jpg|0|0|0|0|*#http://h/d/p.html|"}},
        {"<a href=en/><img src=t.png></a>",
         true,
         1,
         {"http://h/d/t.png|4|0|0|0|**http://h/d/en/|2|0|0|0|*#http://h/d/p.html|"}},
        {"<a href=?p=2><img src=/t.gif></a>",
         true,
         1,
         {"http://h/t.gif|1|0|0|0|**http://h/d/p.html?p=2|2|0|0|0|*#http://h/d/p.html|"}},
        // The depth still decides: pages only below the last level.
        {"<a href=en/>", false, 2, {}},
        {"<a href=en/><img src=t.png></a>", true, 2, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(found(c.html, c.thumbnails, c.level), c.expected) << c.html << " level " << c.level;
}

// A <style> block names fonts and cursors as it names pictures: only a
// picture address is taken. Its sheets are collected, resolved, once each.
TEST(PageScanHook, TakesThePicturesOfStyleBlocksAndCollectsTheStyleSheets)
{
    TagScanner scanner;
    QString title;
    const bool wanted = false;
    PageScanSettings settings;
    PageScanHook hook(scanner, settings, PageTitleRef{title, wanted});
    QList<QByteArray> list;
    hook.scan("<base href=/b/><link rel=stylesheet href=s.css><style>@import '../i.css';"
              "@font-face{src:url(f.woff2)} p{background:url(bg.png);cursor:url(c.cur)}</style>"
              "<link rel=stylesheet href=/b/s.css>",
              kPage, 3, list);
    EXPECT_EQ(list, QList<QByteArray>{"http://h/b/bg.png|4|0|0|0|*#http://h/d/p.html|"});
    EXPECT_EQ(hook.styleSheets(), (QList<QByteArray>{"http://h/b/s.css", "http://h/i.css"}));
    // A second scan starts the collected sheets afresh.
    hook.scan("<p>", kPage, 1, list);
    EXPECT_TRUE(hook.styleSheets().isEmpty());
}

TEST(PageScanHook, TakesTheLargestFormOfAPictureAndPairsItInThumbnailsMode)
{
    // Outside thumbnails mode the largest form, l.jpg at 1600w, replaces the shown picture and
    // keeps its WIDTH of 40. In thumbnails mode s.jpg stays and l.jpg becomes its pair, with a
    // size of 0.
    const char *srcset = R"~(<img src="s.jpg" srcset="s.jpg 400w, l.jpg 1600w" width=40>)~";
    const char *picture = "<picture><source srcset='big.png 2x'><img src=small.png></picture>";
    // The data: address gives way to data-src, and no pair is made in either mode.
    const char *lazy = R"~(<img src="data:image/gif;base64,R0l" data-src="real.gif">)~";
    const char *inLink = R"~(<a href="zoom.html"><img src="thumb.jpg" srcset="thumb2x.jpg 2x"></a>)~";
    // The og:image, the image_src link and the style's background are each taken as a picture
    // without a size.
    const char *extras = R"~(<meta property="og:image" content="/og.jpg"><link rel=image_src href=share.png>)~"
                         R"~(<div style="background:url(../bg.gif)"></div>)~";
    const HookCase cases[] = {
        {srcset, false, 1, {"http://h/d/l.jpg|0|40|0|0|*#http://h/d/p.html|"}},
        {srcset, true, 1, {"http://h/d/s.jpg|0|40|0|0|**http://h/d/l.jpg|0|0|0|0|*#http://h/d/p.html|"}},
        {picture, false, 1, {"http://h/d/big.png|4|0|0|0|*#http://h/d/p.html|"}},
        {picture, true, 1, {"http://h/d/small.png|4|0|0|0|**http://h/d/big.png|4|0|0|0|*#http://h/d/p.html|"}},
        {lazy, false, 1, {"http://h/d/real.gif|1|0|0|0|*#http://h/d/p.html|"}},
        {lazy, true, 1, {"http://h/d/real.gif|1|0|0|0|*#http://h/d/p.html|"}},
        // Inside a link the link's target stays the pair.
        {inLink, true, 1, {"http://h/d/thumb.jpg|0|0|0|0|**http://h/d/zoom.html|2|0|0|0|*#http://h/d/p.html|"}},
        {inLink,
         false,
         1,
         {"http://h/d/zoom.html|2|0|0|0|*#http://h/d/p.html|", "http://h/d/thumb2x.jpg|0|0|0|0|*#http://h/d/p.html|"}},
        // A larger form that is no web address leaves the picture as shown.
        {R"~(<img src=a.jpg srcset="javascript:x 2x">)~", true, 1, {"http://h/d/a.jpg|0|0|0|0|*#http://h/d/p.html|"}},
        {extras,
         true,
         1,
         {"http://h/og.jpg|0|0|0|0|*#http://h/d/p.html|", "http://h/d/share.png|4|0|0|0|*#http://h/d/p.html|",
          "http://h/bg.gif|1|0|0|0|*#http://h/d/p.html|"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(found(c.html, c.thumbnails, c.level), c.expected) << c.html << (c.thumbnails ? " thumbnails" : "");

    // The IMG's own WIDTH and HEIGHT decide for its larger form; addresses
    // without a size pass, as an IMG without one does: their own size
    // decides once they are fetched.
    PageScanSettings settings;
    settings.width = 50;
    // With a minimum width of 50, the srcset picture (WIDTH 40) and the last IMG (WIDTH 49) are
    // dropped along with their larger forms, while the three sizeless extras stay.
    EXPECT_EQ(found(std::string(srcset) + extras + "<img srcset='w.jpg 99w' width=49>", false, 1, settings),
              (QList<QByteArray>{"http://h/og.jpg|0|0|0|0|*#http://h/d/p.html|",
                                 "http://h/d/share.png|4|0|0|0|*#http://h/d/p.html|",
                                 "http://h/bg.gif|1|0|0|0|*#http://h/d/p.html|"}));
}

TEST(PageScanHook, AppliesMinimumSizeToPictureTagsOnly)
{
    PageScanSettings settings;
    settings.width = 50;
    settings.height = 40;
    // The limits are inclusive: a.jpg at exactly 50 by 40 stays, b.jpg one pixel narrow and e.jpg
    // one pixel short go, c.jpg without HEIGHT stays, and so does the 1 by 1 thumbnail inside the
    // link.
    const QList<QByteArray> list =
        found("<img src=a.jpg width=50 height=40><img src=b.jpg width=49 height=90><img src=c.jpg width=90>"
              "<img src=e.jpg height=39><a href=d.html><img src=thumb.jpg width=1 height=1></a>",
              true, 1, settings);
    // A size the page does not give is left to the picture's own.
    EXPECT_EQ(list,
              (QList<QByteArray>{"http://h/d/a.jpg|0|50|40|0|*#http://h/d/p.html|",
                                 "http://h/d/c.jpg|0|90|0|0|*#http://h/d/p.html|",
                                 "http://h/d/thumb.jpg|0|1|1|0|**http://h/d/d.html|2|0|0|0|*#http://h/d/p.html|"}));
}

TEST(PageScanHook, DropsLinksFailingTheKeywordTest)
{
    PageScanSettings settings;
    settings.keywords.filterByText = true;
    settings.keywords.includelist = {"CAT"};
    settings.keywords.excludelist = {"DOG"};
    const char *html =
        "<a href=one.html><img src=one1.jpg>my cats</a><a href=two.html><img src=two2.jpg>cat and dog</a>";
    // At level 1 only the link whose text holds CAT and not DOG is written.
    EXPECT_EQ(found(html, true, 1, settings),
              (QList<QByteArray>{"http://h/d/one1.jpg|0|0|0|0|**http://h/d/one.html|2|0|0|0|*#http://h/d/p.html|"}));
    // At level 2, with maxLevel raised to 3 so that links to pages are taken there, both links
    // give records despite the DOG in one.
    settings.maxLevel = 3;
    EXPECT_EQ(found(html, true, 2, settings).size(), 2);
}

TEST(PageScanHook, ResolvesEveryAddressAgainstThePageOrItsBase)
{
    const char *html = R"(<a href="../up/../a.html"><img src="//cdn.x/i.gif"><a href="?page=2">)"
                       R"(<a href="HTTPS://O.X/Big.JPG#zoom"><img src=" my pic.jpg"><img src="pic.jpg#x">)"
                       R"(<a href="list.php?a=1&amp;b=2"><img src="a,b's (1).jpg"><img src="100%25.png">)"
                       R"(<base href="javascript:x"><base href="../cdn/"><img src=b.gif><base href="http://z/">)"
                       R"(<frame src=f.html>)";
    EXPECT_EQ(found(html, false, 1),
              (QList<QByteArray>{
                  "http://h/a.html|2|0|0|0|*#http://h/d/p.html|",
                  "http://cdn.x/i.gif|1|0|0|0|*#http://h/d/p.html|",
                  "http://h/d/p.html?page=2|2|0|0|0|*#http://h/d/p.html|",
                  "https://o.x/Big.JPG|0|0|0|0|*#http://h/d/p.html|",
                  "http://h/d/my%20pic.jpg|0|0|0|0|*#http://h/d/p.html|",
                  "http://h/d/pic.jpg|0|0|0|0|*#http://h/d/p.html|",
                  "http://h/d/list.php?a=1&b=2|2|0|0|0|*#http://h/d/p.html|",
                  "http://h/d/a,b's%20(1).jpg|0|0|0|0|*#http://h/d/p.html|",
                  "http://h/d/100%25.png|4|0|0|0|*#http://h/d/p.html|",
                  // Only the first <base href> counts.
                  "http://h/d/b.gif|1|0|0|0|*#http://h/d/p.html|",
                  "http://h/d/f.html|2|0|0|0|*#http://h/d/p.html|",
              }));

    // The pair is resolved too, against the base from there on; the page's
    // address is written in canonical form.
    const char *thumbs = R"(<a href="../big/7.jpg"><img src="t/7.jpg"></a><base href="http://cdn.x/s/">)"
                         R"(<a href="v.html?id=8"><img src="t/8.jpg"></a>)";
    // The page's own address loses its upper-case scheme, its default port 80 and its fragment;
    // the base written after the first link applies only to the second link and its picture.
    EXPECT_EQ(found(thumbs, true, 1, {}, "HTTP://H:80/d/p.html#top"),
              (QList<QByteArray>{
                  "http://h/d/t/7.jpg|0|0|0|0|**http://h/big/7.jpg|0|0|0|0|*#http://h/d/p.html|",
                  "http://cdn.x/s/t/8.jpg|0|0|0|0|**http://cdn.x/s/v.html?id=8|2|0|0|0|*#http://h/d/p.html|",
              }));
}

TEST(PageScanHook, LeavesOutWhatIsNoWebAddress)
{
    const QByteArray longPath(kLongestAddress - QByteArray("http://h/d/").size(), 'x');
    // Fragments alone, mailto, javascript, tel, ftp, blank, data: and about: addresses, and one
    // holding a control character written as a reference, all give no record.
    const QByteArray html = R"~(<a href="#top"><a href="mailto:me@h.x"><a href="javascript:void(0)">)~"
                            R"~(<a href="tel:+123456"><a href="ftp://h/f.jpg"><a href="  ">)~"
                            R"~(<img src="data:image/gif;base64,R0lGOD"><frame src="about:blank">)~"
                            R"~(<img src="a&#1;b.jpg"><img src=")~"
        + longPath + R"~(x"><img src=")~" + longPath + R"~(">)~";
    EXPECT_EQ(found(html, false, 1), QList<QByteArray>{"http://h/d/" + longPath + "|2|0|0|0|*#http://h/d/p.html|"});

    // In thumbnails mode a picture inside a link that leads nowhere is a
    // picture standing alone.
    const char *thumbs =
        R"~(<a href="#"><img src="one.jpg"></a><a href="javascript:zoom(2)"><img src="two.jpg" width=9></a>)~"
        R"~(<a href="big.html"><img src="data:image/gif;base64,R0lGOD"></a>)~";
    // The link to "#" and the javascript link leave their pictures as single records, while a
    // data: picture gives nothing, even inside a link to big.html.
    EXPECT_EQ(found(thumbs, true, 1),
              (QList<QByteArray>{
                  "http://h/d/one.jpg|0|0|0|0|*#http://h/d/p.html|",
                  "http://h/d/two.jpg|0|9|0|0|*#http://h/d/p.html|",
              }));
}

TEST(PageScanHook, ReadsAPageAsDocBookWritesIt)
{
    // The head and markup DocBook's HTML output uses: a namespaced title,
    // doubled slashes in picture paths, attributes that name others.
    const QByteArray page = R"(<html><head><title xmlns:d="http://docbook.org/ns/docbook">GIMP Manual</title></head>
<body><div class="mediaobject"><img alt=src src="images//wilber.png"></div>
<a title=href href="tools//paint.html">Paint</a> <a href="../images/wilber.png">again</a></body></html>)";
    TagScanner scanner;
    QString title = QStringLiteral("None");
    const bool wanted = true;
    const PageScanSettings settings;
    PageScanHook hook(scanner, settings, PageTitleRef{title, wanted});
    QList<QByteArray> list;
    hook.scan(page, "http://h/manual//en/index.html", 1, list);
    EXPECT_EQ(title, QStringLiteral("GIMP Manual"));
    EXPECT_EQ(list,
              (QList<QByteArray>{
                  "http://h/manual/en/images/wilber.png|4|0|0|0|*#http://h/manual/en/index.html|",
                  "http://h/manual/en/tools/paint.html|2|0|0|0|*#http://h/manual/en/index.html|",
                  "http://h/manual/images/wilber.png|4|0|0|0|*#http://h/manual/en/index.html|",
              }));
}
