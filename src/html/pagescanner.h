#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class TagScanner;

// What the tag readers report.
struct PictureTag
{
    // The address the picture shows: a lazy-loading attribute's address
    // (the one the page's script puts in place) before SRC.
    QByteArray src;
    int width = 0; // 0 when absent or not a whole number
    int height = 0;
    // The largest address the picture offers (srcset, the sources of its
    // <picture>, a "big version" attribute) when it is not src; else empty.
    QByteArray largest = {};
    // Named in a <style> block, where fonts and cursors are named the same
    // way: only an address that looks like a picture is one.
    bool fromStyleSheet = false;
};

struct LinkTag
{
    QByteArray href;
    // Thumbnails mode only: the picture inside the link and the words of
    // the link's content, each preceded by one space.
    bool hasPicture = false;
    PictureTag picture;
    QByteArray linkText;
};

struct FrameTag
{
    QByteArray src;
};

// A style sheet of the page: <link rel=stylesheet href=...>, or @import
// in a <style> block.
struct StyleSheetTag
{
    QByteArray href;
};

// <base href=...>: the address the page's links are resolved against.
struct BaseTag
{
    QByteArray href;
};

// Receives the tags of a page in document order.
class TagHandler
{
public:
    virtual ~TagHandler() = default;
    virtual void linkTag(const LinkTag &tag) = 0;
    virtual void pictureTag(const PictureTag &tag) = 0;
    virtual void frameTag(const FrameTag &tag) = 0;
    // Only for a BASE tag that has an HREF.
    virtual void baseTag(const BaseTag &tag) = 0;
    // Only for a non-empty address.
    virtual void styleSheetTag(const StyleSheetTag &) { }
};

// The search name and whether the next page title names the search; owned
// by the crawl, read and written by the TITLE reader.
struct PageTitleRef
{
    QString &pageTitle;
    const bool &titleWanted;
    // The charset the response declared, lower case; empty: the page's own
    // <meta> declaration, or Latin-1, decides for a title that is not UTF-8.
    QByteArray charset = {};
};

// Longest title kept, in bytes of its UTF-8 form.
inline constexpr qsizetype kMaxTitleBytes = 200;

// Reads a whole page and reports its A, IMG, FRAME and BASE tags; SCRIPT
// content is skipped and TITLE updates the title. Pages are bytes: only the
// character references in attribute values are decoded (into UTF-8).
// Every tag's attributes are read by TagAttributes (tagattributes.h, which
// also lists what the scan keeps of its old tolerances); of two attributes
// of one name the first counts. An unclosed link in thumbnails mode takes
// the rest of the page.
// Picture addresses outside IMG tags are reported as picture tags without
// a size: <link rel="image_src">, <meta property="og:image">, url(...) and
// image-set(...) in any tag's style attribute, each before the tag it
// stands in, and those of a <style> block (fromStyleSheet). Style sheets
// (<link rel=stylesheet>, a <style> block's @import) are reported as
// such; reading them is the crawl's business.
// linkTextWanted false leaves linkText empty (nothing else changes) for
// callers that will not look at it, which makes thumbnails mode faster.
void scanPage(TagScanner &scanner, QByteArrayView page, bool thumbnails, PageTitleRef title, TagHandler &handler,
              bool linkTextWanted = true);

// The TITLE reader, right after "<TITLE": past its attributes, the tokens
// up to the next '<' joined without blanks become the title when it is
// wanted. The title is then cut to kMaxTitleBytes without splitting a
// UTF-8 character. A TITLE tag the page ends in, or that a '<' cuts off,
// gives no title.
void readTitle(TagScanner &scanner, PageTitleRef title);
