#include "html/charrefs.h"
#include "html/pagescanner.h"
#include "html/scriptbuiltpage.h"
#include "html/styleurls.h"
#include "html/tagscanner.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {
// Writes every reported tag as a short line so a case is one string.
class TagLog : public TagHandler
{
public:
    void linkTag(const LinkTag &tag) override
    {
        log += "A(" + tag.href;
        if (tag.hasPicture)
            log += " img=" + tag.picture.src + "," + QByteArray::number(tag.picture.width) + ","
                + QByteArray::number(tag.picture.height);
        if (!tag.linkText.isEmpty())
            log += " text=[" + tag.linkText + "]";
        log += ")";
    }
    void pictureTag(const PictureTag &tag) override
    {
        log += (tag.fromStyleSheet ? "STYLE(" : "IMG(") + tag.src + "," + QByteArray::number(tag.width) + ","
            + QByteArray::number(tag.height);
        if (!tag.largest.isEmpty())
            log += " big=" + tag.largest;
        log += ")";
    }
    void frameTag(const FrameTag &tag) override { log += "FRAME(" + tag.src + ")"; }
    void baseTag(const BaseTag &tag) override { log += "BASE(" + tag.href + ")"; }
    void styleSheetTag(const StyleSheetTag &tag) override { log += "CSS(" + tag.href + ")"; }

    QByteArray log;
};

struct ScanCase
{
    const char *page;
    bool thumbnails;
    const char *expected;
};

QByteArray scanned(QByteArrayView page, bool thumbnails, QString *title = nullptr, bool titleWanted = true,
                   bool linkTextWanted = true)
{
    TagScanner scanner;
    TagLog log;
    QString localTitle;
    scanPage(scanner, page, thumbnails, PageTitleRef{title ? *title : localTitle, titleWanted}, log, linkTextWanted);
    return log.log;
}
} // namespace

TEST(ScanPage, ReportsTagsWithTheirQuirks)
{
    const ScanCase cases[] = {
        {R"(<a href = "x y.html">)", false, "A(x y.html)"},
        {"<A HREF=foo.html>", false, "A(foo.html)"},
        {"<a href='a.htm'>", false, "A(a.htm)"},
        {R"(<a href="a" href="b">)", false, "A(a)"},
        {R"(<a href="a" href=b>)", false, "A(a)"},
        {"<a name href=x.html>", false, "A(x.html)"},
        {"<a href>x.html", false, "A()"},
        {R"(<a href="x.html>next <img src=b.jpg>)", false, "A(x.html>next <img src=b.jpg>)"},
        {R"(<img src="a.jpg" width=100 height="50">)", false, "IMG(a.jpg,100,50)"},
        {"<img src=a.jpg width=50%>", false, "IMG(a.jpg,0,0)"},
        {"<img src=a.jpg width=100px height=\"auto\">", false, "IMG(a.jpg,0,0)"},
        {"<img width src=a.jpg>", false, "IMG(a.jpg,0,0)"},
        {"<img src=a.jpg src=b.jpg>", false, "IMG(a.jpg,0,0)"},
        {"<IMG SRC=a.jpg<a href=next.html>", false, "IMG(a.jpg<a,0,0)"},
        {"<img src=a.jpg <a href=next.html>", false, "IMG(a.jpg,0,0)A(next.html)"},
        // Apostrophes enclose a value in every tag.
        {"<img src='my pic.jpg' width='80'>", false, "IMG(my pic.jpg,80,0)"},
        {"<frame src='f.html'>", false, "FRAME(f.html)"},
        {"<frame src=a.html><frame src=b.html>", false, "FRAME(a.html)FRAME(b.html)"},
        {"<frame <img src=x.jpg> src=b.html>", false, "FRAME()IMG(x.jpg,0,0)"},
        {"<script>document.write('<a href=x>')</script><a href=y.html>", false, "A(y.html)"},
        {"<script>x</ script ><img src=a.gif>", false, "IMG(a.gif,0,0)"},
        {"<script>x<</script><img src=a.gif>", false, "IMG(a.gif,0,0)"},
        {"<script><a href=x.html>", false, ""},
        {"<!-- <a href=old.html> -->", false, "A(old.html)"},
        {"<iframe src=x.html><ABBR><image src=x.jpg></a>", false, ""},
        {"< img src=a.jpg>", false, "IMG(a.jpg,0,0)"},
        {"<img src=\xC3\xA9t\xE9.jpg>", false, "IMG(\xC3\xA9t\xE9.jpg,0,0)"},
        {"<a href=x.html", false, "A(x.html)"},
        {"<a href=", false, "A()"},
        {"<img src=\"a.jpg", false, "IMG(a.jpg,0,0)"},
        {"<a href=big.jpg><img src=t.jpg></a>", false, "A(big.jpg)IMG(t.jpg,0,0)"},
        // Quoted values keep their blanks and line breaks (the address
        // rules drop what they must); references are decoded in every form.
        {"<a href=\" a\tb c.php?x=1&amp;y=&#50;\n\">", false, "A( a\tb c.php?x=1&y=2\n)"},
        {"<img src=p&#x2E;jpg width=&#49;0 height='&quot;5'>", false, "IMG(p.jpg,10,0)"},
        {"<frame src='a&amp;b.html'>", false, "FRAME(a&b.html)"},
        // BASE is reported when it has an HREF; the first HREF counts.
        {"<base target=_top><BASE HREF='http://c/i/' href=x><base href=y><img src=a.gif>", false,
         "BASE(http://c/i/)BASE(y)IMG(a.gif,0,0)"},
        // Thumbnails mode reads the link's content.
        {"<a href=big.jpg><img src=small.jpg> Nice <b>cat</b></a>", true,
         "A(big.jpg img=small.jpg,0,0 text=[ Nice cat])"},
        {"<a href=p.html><img src=1.jpg width=5><img src=2.jpg height=7></a><img src=z.png>", true,
         "A(p.html img=2.jpg,0,7)IMG(z.png,0,0)"},
        {"<a href=p.html><b class=big>x</b></a>", true, "A(p.html text=[ class big x])"},
        {"<a href=p.html>no end <a href=q.html>x</a><img src=z.png>", true,
         "A(p.html text=[ no end href q html x])IMG(z.png,0,0)"},
        {"<a href=p.html>unclosed<img src=a.jpg><img src=z.png>", true, "A(p.html img=z.png,0,0 text=[ unclosed])"},
        {"<a href=p.html>x</a >y<img src=z.png>", true, "A(p.html text=[ x])IMG(z.png,0,0)"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(scanned(c.page, c.thumbnails), QByteArray(c.expected)) << c.page;
        // Leaving out the link text changes nothing else.
        const QString withoutText =
            QString::fromLatin1(c.expected).remove(QRegularExpression(QStringLiteral(" text=\\[[^]]*\\]")));
        EXPECT_EQ(scanned(c.page, c.thumbnails, nullptr, true, false), withoutText.toLatin1()) << c.page;
    }
}

TEST(ScanPage, ReadsTheAttributesOfEveryTagAlike)
{
    // Each line fails with a reader that takes a value for a name, lets a
    // name without value hide the next, or keeps a later duplicate.
    const ScanCase cases[] = {
        // A value that spells an attribute name is a value.
        {R"(<img alt=src src="a.jpg">)", false, "IMG(a.jpg,0,0)"},
        {R"(<a title=href href="q.html">)", false, "A(q.html)"},
        {"<frame title=src src=f.html>", false, "FRAME(f.html)"},
        {"<base target=href href=http://c/i/>", false, "BASE(http://c/i/)"},
        {"<img width=src src=a.jpg height=width width=9>", false, "IMG(a.jpg,0,0)"},
        {"<a title=href href=big.jpg><img alt=src src=t.jpg></a>", true, "A(big.jpg img=t.jpg,0,0)"},
        // Unquoted values run to a blank or '>', slashes and '=' included.
        {"<img src=a.jpg>", false, "IMG(a.jpg,0,0)"},
        {"<a href=/d/x/y.html>", false, "A(/d/x/y.html)"},
        {"<a href=p.php?a=b=c&amp;d=>", false, "A(p.php?a=b=c&d=)"},
        {R"(<a href="p.php?a=1&b==2">)", false, "A(p.php?a=1&b==2)"},
        // Empty values and names without one.
        {"<img alt= src=a.jpg>", false, "IMG(,0,0)"}, // alt's value is "src=a.jpg", as for a browser
        {"<img alt=\"\" src=a.jpg alt=>", false, "IMG(a.jpg,0,0)"},
        {"<img hidden src=a.jpg>", false, "IMG(a.jpg,0,0)"},
        {"<a download href=f.jpg>", false, "A(f.jpg)"},
        {"<img src>", false, "IMG(,0,0)"},
        // Names in any case; blanks and line breaks anywhere between.
        {"<IMG Src=\"a.jpg\" WIDTH=10 hEiGhT='20'>", false, "IMG(a.jpg,10,20)"},
        {"<img\n\tsrc\r\n=\n\"a.jpg\"\twidth =\t7\f height= 8>", false, "IMG(a.jpg,7,8)"},
        // "/>" and a slash between attributes are nothing; one that ends an
        // unquoted value is part of it.
        {"<img src=\"a.jpg\"/><a href=b.html /><img/src=c.jpg>", false, "IMG(a.jpg,0,0)A(b.html)IMG(c.jpg,0,0)"},
        {"<img src=a.jpg/>", false, "IMG(a.jpg/,0,0)"},
        // The first of two counts; attributes may touch after a quote.
        {R"(<img src="a.jpg"src="b.jpg" width=1 width=2>)", false, "IMG(a.jpg,1,0)"},
        {"<base href=x.html href=y.html>", false, "BASE(x.html)"},
        // A name is everything up to a blank, '/', '>' or '=': no SRC in it.
        {"<img src=a.jpg data_src=x.jpg my:src=y.jpg>", false, "IMG(a.jpg,0,0)"},
        {"<a x.href=p.html href=q.html>", false, "A(q.html)"},
        // '>' and '<' inside quotes belong to the value.
        {R"(<img alt="a > b" src=a.jpg>)", false, "IMG(a.jpg,0,0)"},
        {R"(<img alt="<a href=x.html>" src=a.jpg>)", false, "IMG(a.jpg,0,0)"},
        // The marked tags and the style read the same way.
        {"<link title=rel rel=image_src href=i.jpg><meta name=content content=m.jpg property=og:image>", false,
         "IMG(i.jpg,0,0)IMG(m.jpg,0,0)"},
        {"<p title=style style=\"background:url(s.gif)\">", false, "IMG(s.gif,0,0)"},
        {"<picture><source media=srcset srcset=\"w.jpg 900w\"><img src=s.jpg></picture>", false,
         "IMG(s.jpg,0,0 big=w.jpg)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scanned(c.page, c.thumbnails), QByteArray(c.expected)) << c.page;
}

TEST(ScanPage, FindsPicturesBeyondTheClassicTags)
{
    const ScanCase cases[] = {
        // srcset: the largest by w, or by x; src counts as 1x.
        {R"~(<img src="s.jpg" srcset="m.jpg 800w, l.jpg 1600w , xs.jpg 320w" sizes="(max-width: 600px) 100vw, 50vw">)~",
         false, "IMG(s.jpg,0,0 big=l.jpg)"},
        {R"~(<img src="a.jpg" srcset="a@2x.jpg 2x, a@1.5x.jpg 1.5x">)~", false, "IMG(a.jpg,0,0 big=a@2x.jpg)"},
        {R"~(<img src="a.jpg" srcset="a.jpg 1x, other.jpg 1x">)~", false, "IMG(a.jpg,0,0)"},
        {R"~(<img src="a.jpg" srcset="a.jpg 900w, b.jpg 400w">)~", false, "IMG(a.jpg,0,0)"},
        // A known WIDTH turns densities into pixels; without one a width wins.
        {R"~(<img src="a.jpg" width=600 srcset="b.jpg 2x, c.jpg 1000w">)~", false, "IMG(a.jpg,600,0 big=b.jpg)"},
        {R"~(<img src="a.jpg" srcset="b.jpg 2x, c.jpg 1000w">)~", false, "IMG(a.jpg,0,0 big=c.jpg)"},
        // Commas inside an address; a candidate a browser cannot read.
        {R"~(<img srcset="/c/w_400,h_300/p.jpg 400w,/c/w_900,h_600/p.jpg 900w, bad.jpg 5q">)~", false,
         "IMG(/c/w_900,h_600/p.jpg,0,0)"},
        // Lazy loading: the address the script puts in place is the picture.
        {R"~(<img src="data:image/gif;base64,R0l" data-src="real.jpg" width=80>)~", false, "IMG(real.jpg,80,0)"},
        {R"~(<img data-original="o.jpg" data-lazy-src="l.jpg" src=p.gif>)~", false, "IMG(l.jpg,0,0)"},
        {R"~(<img src=p.gif data-srcset="a.jpg 1x, b.jpg 3x">)~", false, "IMG(p.gif,0,0 big=b.jpg)"},
        {R"~(<img src=t.jpg data-full=full.jpg srcset="huge.jpg 4000w"><img src=u.jpg data-large=L.jpg>)~", false,
         "IMG(t.jpg,0,0 big=full.jpg)IMG(u.jpg,0,0 big=L.jpg)"},
        // <picture>: its sources are candidates of its IMG only.
        {"<picture><source type=image/webp srcset='w.webp 1200w'><source srcset='p.jpg 2000w, q.jpg 600w'>"
         "<img src=small.jpg></picture><img src=later.jpg><video><source src=v.mp4 srcset=x.jpg></video>",
         false, "IMG(small.jpg,0,0 big=p.jpg)IMG(later.jpg,0,0)"},
        // Addresses outside IMG are pictures without a size.
        {R"~(<link rel="image_src" href="share.jpg"><link rel=stylesheet href=s.css><LINK REL="Shortcut Image_Src" HREF=i.png>)~",
         false, "IMG(share.jpg,0,0)CSS(s.css)IMG(i.png,0,0)"},
        {R"~(<meta content="og.jpg" property="og:image"><meta name=og:image:url content=u.jpg><meta property=og:title content=x.jpg>)~",
         false, "IMG(og.jpg,0,0)IMG(u.jpg,0,0)"},
        {R"~(<div style="background: URL( 'bg.jpg' ) no-repeat; --x: myurl(no.jpg)"><p>url(text.jpg)</p>)~"
         R"~(<span style=background-image:url(&quot;s.png&quot;)></span><style>a{background:url(css.jpg)}</style>)~",
         false, "IMG(bg.jpg,0,0)IMG(s.png,0,0)STYLE(css.jpg,0,0)"},
        {R"~(<a href=x.html style="background:url(a.gif)"><img src=t.jpg style='background:url("b.gif"),url(c.gif)'></a>)~",
         false, "IMG(a.gif,0,0)A(x.html)IMG(b.gif,0,0)IMG(c.gif,0,0)IMG(t.jpg,0,0)"},
        {R"~(<script>x='<div style="background:url(no.jpg)">'</script><div style="background:url(yes.jpg)">)~", false,
         "IMG(yes.jpg,0,0)"},
        // In a link read for thumbnails the IMG's own address is the thumbnail.
        {R"~(<a href=big.html><img src=t.jpg srcset="t2.jpg 2x"><i style="background:url(s.gif)"></i></a>)~", true,
         "IMG(s.gif,0,0)A(big.html img=t.jpg,0,0 text=[ style background url s gif])"},
        // A data-src is no SRC, and the tags read twice leave the rest as it was.
        {R"~(<img data-src-x=a.jpg src=b.jpg><meta content="<a href=m.html>" property=og:image>)~", false,
         "IMG(b.jpg,0,0)IMG(<a href=m.html>,0,0)A(m.html)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scanned(c.page, c.thumbnails), QByteArray(c.expected)) << c.page;
}

// The pictures a page names through CSS: style attributes, <style> blocks
// (whose @import names a sheet) and linked sheets.
TEST(ScanPage, ReportsStyleSheetsAndThePicturesOfStyleBlocks)
{
    const ScanCase cases[] = {
        {"<link rel=stylesheet href=a.css><link rel='alternate Stylesheet' href=b.css><link rel=icon href=c.png>"
         "<link rel=stylesheet href=''>",
         false, "CSS(a.css)CSS(b.css)"},
        {"<STYLE type=text/css>@import 'i.css'; @import url(j.css) screen; body{background:url(bg.png)}"
         "a<b{x:url('a b.gif')}</Style><img src=after.jpg>",
         false, "STYLE(bg.png,0,0)STYLE(a b.gif,0,0)CSS(i.css)CSS(j.css)IMG(after.jpg,0,0)"},
        // The CSS is no HTML: a tag inside it is text; a block never closed
        // takes the rest of the page.
        {"<style>/* <img src=no.jpg> */ p{content:'<a href=no.html>'}</style><a href=yes.html>", false, "A(yes.html)"},
        {"<style>p{background:url(x.png)}<img src=no.jpg>", false, "STYLE(x.png,0,0)"},
        {R"~(<div style="background-image: image-set('a.png' 1x, 'a2.png' 2x)">)~", false,
         "IMG(a.png,0,0)IMG(a2.png,0,0)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scanned(c.page, c.thumbnails), QByteArray(c.expected)) << c.page;
}

TEST(ReadStyleReferences, ReadsUrlsImageSetsAndImportsAndSkipsCommentsAndStrings)
{
    struct Case
    {
        const char *css;
        QList<QByteArray> urls;
        QList<QByteArray> imports;
    };
    const Case cases[] = {
        {"a{background:URL( 'bg.jpg' ) no-repeat} b{background:url(\"q.png\")} c{x:myurl(no.jpg)}",
         {"bg.jpg", "q.png"},
         {}},
        {"a{background-image:-webkit-image-set(\"a.png\" 1x, url(b.png) 2x)}"
         "b{background-image:image-set('c.avif' type('image/avif'), 'c.jpg' type(\"image/jpeg\"))}",
         {"a.png", "b.png", "c.avif", "c.jpg"},
         {}},
        {"@import \"base.css\";@IMPORT url('print.css') print;@importx 'no.css';", {}, {"base.css", "print.css"}},
        {"/* url(no.png) */ p::before{content:'url(no.gif)'} q{background:url(yes.gif)}", {"yes.gif"}, {}},
        {"a{background:url()} b{background:url(  )} c{background:url(", {}, {}},
        {"p{content:'it\\'s'} q{background:url(\"a\\\"b.png\")}", {"a\"b.png"}, {}},
        {"/* never closed url(no.png)", {}, {}},
    };
    for (const Case &c : cases) {
        const StyleReferences r = readStyleReferences(c.css);
        EXPECT_EQ(r.urls, c.urls) << c.css;
        EXPECT_EQ(r.imports, c.imports) << c.css;
    }
}

TEST(DecodeAttributeCharRefs, DecodesReferencesAsBrowsersDo)
{
    const struct
    {
        const char *value;
        const char *expected;
    } cases[] = {
        {"a.php?x=1&amp;y=2&AMP;z=3", "a.php?x=1&y=2&z=3"},
        {"&lt;&gt;&quot;&apos;&nbsp;|", "<>\"'\xC2\xA0|"},
        {"caf&eacute;.jpg caf&eacute.jpg", "caf\xC3\xA9.jpg caf\xC3\xA9.jpg"},
        {"&#39;&#x27;&#X27&#039", "''''"},
        {"&#x1F600;&#128512;", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
        // Broken numbers give U+FFFD; 128..159 are windows-1252's characters.
        {"&#0;&#xD800;&#x110000;&#99999999999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"&#128;&#x99;", "\xE2\x82\xAC\xE2\x84\xA2"},
        // An old name without ";" stays before '=', a letter or a digit.
        {"?a=1&copy=2&copyx&copy.&copy", "?a=1&copy=2&copyx\xC2\xA9.\xC2\xA9"},
        {"&notit; &notin;", "&notit; \xE2\x88\x89"},
        // Anything else is left alone.
        {"&; &#; &#x; &unknown; & &&amp", "&; &#; &#x; &unknown; & &&"},
        {"&CounterClockwiseContourIntegral;&CounterClockwiseContourIntegralx;",
         "\xE2\x88\xB3&CounterClockwiseContourIntegralx;"},
        {"no references", "no references"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeAttributeCharRefs(c.value), QByteArray(c.expected)) << c.value;
}

TEST(ScanPage, ReadsTheTitle)
{
    const struct
    {
        const char *page;
        bool wanted;
        const char *before;
        const char *expected;
    } cases[] = {
        {"<TITLE>My  Holiday Pictures</TITLE>", true, "", "My Holiday Pictures"},
        // Written out as a browser shows it: references decoded, blanks
        // of any kind (a no-break space among them) folded and trimmed.
        {"<title>\n\tWallpapers &#8211; Photo&amp;Blog&nbsp;&nbsp;</title>", true, "",
         "Wallpapers \xE2\x80\x93 Photo&Blog"},
        {"<title>GNU Image\r\nManipulation &#x50;rogram</title>", true, "", "GNU Image Manipulation Program"},
        {"<title>&lt;b&gt; &amp;amp; &unknown; &#0;</title>", true, "", "<b> &amp; &unknown; \xEF\xBF\xBD"},
        {"<meta charset=windows-1252><title>Caf\xE9 &eacute;t\xE9</title>", true, "", "Caf\xC3\xA9 \xC3\xA9t\xC3\xA9"},
        {"<title>My Pictures</title>", false, "Kept", "Kept"},
        {"<title lang=\"en\">x</title>", true, "", "x"},
        {"<title xmlns:d=\"http://docbook.org/ns/docbook\">GIMP Manual</title>", true, "", "GIMP Manual"},
        {"<TITLE\n  class=t>A > B</TITLE>", true, "", "A > B"},
        {"<title lang=en", true, "old", "old"},
        {"<title lang=\"en\">x</title>", false, "Kept", "Kept"}, // a later page leaves the name alone
        {"<title>Caf\xC3\xA9 \xE2\x82\xAC</title>", true, "", "Caf\xC3\xA9 \xE2\x82\xAC"},
        {"<title></title>", true, "old", ""},
        {"<title> &#32;&nbsp; </title>", true, "old", ""},
        {"<title>unended", true, "", "unended"},
        {"<title>one</title><title>two</title>", true, "", "two"},
        {"<p>no title</p>", true, "None", "None"},
    };
    for (const auto &c : cases) {
        QString title = QString::fromUtf8(c.before);
        scanned(c.page, false, &title, c.wanted);
        EXPECT_EQ(title, QString::fromUtf8(c.expected)) << c.page;
    }
}

TEST(ScanPage, CutsLongTitlesAtAWholeCharacter)
{
    // 199 ASCII bytes then a two-byte character: byte 200 is its first half.
    QByteArray page = "<title>" + QByteArray(199, 'x') + "\xC3\xA9" + "tail</title>";
    QString title;
    scanned(page, false, &title, true);
    EXPECT_EQ(title.toUtf8(), QByteArray(199, 'x'));

    page = "<title>" + QByteArray(198, 'x') + "\xE2\x82\xAC" + "</title>";
    scanned(page, false, &title, true);
    EXPECT_EQ(title.toUtf8(), QByteArray(198, 'x'));

    // The limit holds for the decoded text: a reference that becomes the
    // 200th and 201st bytes goes whole.
    page = "<title>" + QByteArray(199, 'x') + "&eacute;</title>";
    scanned(page, false, &title, true);
    EXPECT_EQ(title.toUtf8(), QByteArray(199, 'x'));

    page = "<title>" + QByteArray(250, 'y') + "</title>";
    scanned(page, false, &title, true);
    EXPECT_EQ(title.toUtf8(), QByteArray(200, 'y'));

    // A title that is not wanted is still cut.
    title = QString(300, QLatin1Char('z'));
    scanned("<title>x</title>", false, &title, false);
    EXPECT_EQ(title.size(), 200);
}

TEST(TagScanner, ReadsTokensToTheEnd)
{
    TagScanner s;
    s.setText(" ab1\t<x");
    ASSERT_TRUE(s.nextToken());
    EXPECT_EQ(s.token(), QByteArrayView("ab1"));
    ASSERT_TRUE(s.nextRawToken());
    EXPECT_EQ(s.kind(), TagScanner::Blank);
    ASSERT_TRUE(s.nextToken());
    EXPECT_TRUE(s.isSingle('<'));
    s.pushBack(s.token());
    ASSERT_TRUE(s.nextToken());
    EXPECT_TRUE(s.isSingle('<'));
    ASSERT_TRUE(s.nextToken());
    EXPECT_TRUE(s.isName("X"));
    EXPECT_FALSE(s.nextToken());
    EXPECT_TRUE(s.isName("X")); // the last token stays
}

TEST(LooksBuiltByScripts, AScriptOrNoscriptTagInAnyCaseAndNoLink)
{
    const struct
    {
        const char *page;
        bool built;
    } cases[] = {
        {"<html><body><div id=app></div><script src=app.js></script></body></html>", true},
        {"<body><SCRIPT>go()</SCRIPT>", true},
        {"<body><noscript>Turn on JavaScript</noscript>", true},
        {"<script\ntype=module>", true},
        {"<body><script", true},
        {"<body><p>Just text</p></body>", false},
        {"<body><scripts>not one</scripts><p>script</p>", false},
        {"<body><script-x></script-x>", false},
        // Links of its own: read on the last level, or all filtered.
        {"<body><script>go()</script><a href=next.html>Next</a>", false},
        {"<body><A\nhref=x><abbr>no link</abbr><script></script>", false},
        {"<body><abbr>a</abbr><script></script>", true},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(looksBuiltByScripts(c.page), c.built) << c.page;
}
