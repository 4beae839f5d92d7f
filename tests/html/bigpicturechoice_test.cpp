#include "html/bigpicturechoice.h"

#include "html/tagscanner.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {
// The slide pages of galleries as generators and wikis write them, each
// with the address the page stands for; the gallery's thumbnails and logo
// are known to the search.
struct Case
{
    const char *name;
    const char *page;
    const char *expected; // empty: nothing to take
};

// Resolved addresses of the gallery's thumbnails and logo: "/logo.png" and "../thumbs/t1.jpg" on
// the slide resolve to members, and no case expects one of them to be chosen.
const QSet<QByteArray> kKnown{"http://g/thumbs/t1.jpg", "http://g/thumbs/t2.jpg", "http://g/logo.png"};

// Each call builds its own scanner, so no case inherits the state of the one before.
std::optional<BigPictureChoice> choose(const char *page)
{
    TagScanner scanner;
    return chooseBigPicture(scanner, QByteArrayView(page), "http://g/slides/2.html",
                            [](const QByteArray &address) { return kKnown.contains(address); });
}
} // namespace

TEST(BigPictureChoice, takesThePictureTheSlideStandsFor)
{
    const Case cases[] = {
        {"a shown photo beside the navigation, the logo and a small icon",
         R"(<img src="/logo.png"><a href="1.html"><img src="../thumbs/t1.jpg"></a>
            <a href="index.html">Index</a><img src="photo2.jpg" width=1600 height=1000>
            <img src="/icons/next.gif" width=16 height=16>)",
         "http://g/slides/photo2.jpg"},
        {"a scaled copy inside a link to its original",
         R"(<a href="../photos/photo2.jpg"><img src="scaled/photo2.jpg" width=800 height=500></a>
            <img src="/banner.jpg" width=900 height=90>)",
         "http://g/photos/photo2.jpg"},
        {"a wiki's description page: the original around the preview, other sizes linked",
         R"(<a href="/wiki/Main"><img src="/wiki.png"></a>
            <a href="/images/thumb/320px-Dune.jpg">320 x 200</a>
            <a href="/images/Dune.jpg"><img src="/images/thumb/800px-Dune.jpg" width=800 height=500></a>
            <a href="/images/Dune.jpg">Original file</a>)",
         "http://g/images/Dune.jpg"},
        {"only a link to the picture file", R"(<p>Download: <a href="/full/photo2.png">full size</a></p>)",
         "http://g/full/photo2.png"},
        {"the largest form a shown picture offers",
         R"(<img src="photo2-800.jpg" srcset="photo2-800.jpg 800w, photo2-2400.jpg 2400w" width=800 height=500>)",
         "http://g/slides/photo2-2400.jpg"},
        {"the larger of two shown pictures",
         R"(<img src="small.jpg" width=200 height=150><img src="photo2.jpg" width=1200 height=900>)",
         "http://g/slides/photo2.jpg"},
        {"a photo that leads to the next slide",
         R"(<a href="3.html"><img src="photo2.jpg"></a><a href="1.html"><img src="../thumbs/t1.jpg"></a>)",
         "http://g/slides/photo2.jpg"},
        {"nothing but the gallery's own pictures and icons",
         R"(<img src="/logo.png"><a href="1.html"><img src="../thumbs/t1.jpg"></a><img src="dot.gif" width=1 height=1>)",
         ""},
    };
    for (const Case &c : cases) {
        const std::optional<BigPictureChoice> choice = choose(c.page);
        // An absent choice compares as an empty QByteArray, as the empty expected string does, so
        // the last case passes only when nothing is chosen.
        EXPECT_EQ(choice ? choice->address : QByteArray(), QByteArray(c.expected)) << c.name;
    }
}
