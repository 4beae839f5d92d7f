/*
 * Decides whether a response is a page, a picture or something else. It goes first by the
 * Content-Type and, when that type is missing or generic, by the first bytes of the body.
 * responseKindOf maps the media type and leaves the kind Unsure for an empty or generic type.
 * sniffBody then checks picture signatures and page markup, returning nothing while too few bytes
 * have arrived and the body may continue. The whole flag lets a short body that has ended be
 * judged instead of waited on.
 */
#include "net/responsekind.h"

#include "net/responseheaders.h"

#include <array>
#include <string_view>

namespace {

// Types a server gives when it does not know, or is set up wrong: what it
// sent is read from the bytes.
constexpr std::array<std::string_view, 9> kUnsureTypes{
    "application/octet-stream",
    "binary/octet-stream",
    "application/unknown",
    "unknown/unknown",
    "application/x-unknown",
    "text/plain",
    "text/xml",
    "application/xml",
    "application/force-download",
};

// False when bytes is shorter than the signature, so a partial body never matches on a prefix of a
// signature.
bool startsWith(QByteArrayView bytes, std::string_view signature)
{
    return bytes.size() >= qsizetype(signature.size())
        && bytes.first(qsizetype(signature.size())) == QByteArrayView(signature.data(), qsizetype(signature.size()));
}

std::optional<UrlClass> pictureSignature(QByteArrayView b)
{
    if (startsWith(b, "\xFF\xD8\xFF"))
        return UrlJpeg;
    if (startsWith(b, "\x89PNG\r\n\x1A\n"))
        return UrlPng;
    if (startsWith(b, "GIF87a") || startsWith(b, "GIF89a"))
        return UrlGif;
    // WebP is a RIFF container with "WEBP" at offset 8; bytes 4 to 7 hold a size and are not
    // checked.
    if (startsWith(b, "RIFF") && b.size() >= 12 && b.sliced(8, 4) == "WEBP")
        return UrlWebp;
    // An ISO media file whose brand is AVIF.
    if (b.size() >= 12 && b.sliced(4, 4) == "ftyp" && (b.sliced(8, 4) == "avif" || b.sliced(8, 4) == "avis"))
        return UrlAvif;
    return std::nullopt;
}

// The longest signature above: fewer bytes cannot rule a picture out.
constexpr qsizetype kLongestSignature = 12;

// Tags a page begins with, as browsers sniff them, each followed by a blank
// or '>'.
constexpr std::array<std::string_view, 18> kPageOpenings{
    "<!doctype html", "<html",  "<head", "<script", "<iframe", "<h1", "<div",  "<font", "<table", "<a",
    "<style",         "<title", "<b",    "<body",   "<br",     "<p",  "<meta", "<link",
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::optional<bool> looksLikePage(QByteArrayView b, bool whole)
{
    // A UTF-8 byte order mark and any leading blanks are skipped before the first tag is looked
    // for.
    if (startsWith(b, "\xEF\xBB\xBF"))
        b = b.sliced(3);
    while (!b.isEmpty() && isBlank(b.front()))
        b = b.sliced(1);
    // Only blanks so far: when the body has ended it is not a page, otherwise more bytes must
    // come.
    if (b.isEmpty())
        return whole ? std::optional(false) : std::nullopt;
    if (b.front() != '<')
        return false;
    // A body that opens with an HTML comment counts as a page.
    if (startsWith(b, "<!--"))
        return true;
    // At most 32 bytes are lowered for matching, which covers the longest opening (14 bytes) plus
    // the byte after it.
    const QByteArray lower = b.first(std::min<qsizetype>(b.size(), 32)).toByteArray().toLower();
    for (std::string_view opening : kPageOpenings) {
        const auto n = qsizetype(opening.size());
        if (!startsWith(lower, opening))
            continue;
        // An opening that fills all the bytes there are, such as "<b" alone, cannot yet be told
        // apart from "<br" or "<body", so the test waits unless the body has ended.
        if (lower.size() == n)
            return whole ? std::optional(false) : std::nullopt;
        // Only a blank or '>' confirms the tag, so "<abbr" does not count as "<a".
        if (isBlank(lower.at(n)) || lower.at(n) == '>')
            return true;
    }
    // XHTML and the like: markup whose root is html further on.
    if (startsWith(b, "<?xml"))
        return b.toByteArray().toLower().contains("<html") ? std::optional(true)
            : whole || b.size() >= kSniffedBytes           ? std::optional(false)
                                                           : std::nullopt;
    // Markup that matched no opening is judged Other once 32 bytes, the size of the lowered
    // window, or the whole body are in; before that the test is undecided.
    return b.size() >= 32 || whole ? std::optional(false) : std::nullopt;
}

} // namespace

ResponseKind responseKindOf(const QList<QByteArray> &headerLines)
{
    ResponseKind kind;
    const QByteArray value = headerValue(headerLines, "Content-Type");
    const qsizetype semicolon = value.indexOf(';');
    // Parameters after ';' are cut and case is folded: "Text/HTML; charset=utf-8" gives
    // "text/html".
    kind.mediaType = (semicolon < 0 ? value : value.left(semicolon)).trimmed().toLower();
    const QByteArray &type = kind.mediaType;
    // No Content-Type at all: the kind stays Unsure with an empty mediaType, and sniffing decides.
    if (type.isEmpty())
        return kind;
    if (type == "text/html" || type == "application/xhtml+xml") {
        kind.is = ResponseKind::Is::Page;
        return kind;
    }
    if (type.startsWith("image/")) {
        const QByteArrayView subtype = QByteArrayView(type).sliced(6);
        // Spellings servers use for JPEG and PNG besides their registered
        // ones.
        if (subtype == "jpg" || subtype == "pjpeg" || subtype == "x-png") {
            kind.is = ResponseKind::Is::Picture;
            kind.picture = subtype == "x-png" ? UrlPng : UrlJpeg;
            return kind;
        }
        // An image subtype found neither above nor in kPictureTypes falls through to the generic
        // list and then becomes Other.
        for (const PictureType &picture : kPictureTypes) {
            if (subtype == QByteArrayView(picture.format)) {
                kind.is = ResponseKind::Is::Picture;
                kind.picture = picture.urlClass;
                return kind;
            }
        }
    }
    // Generic types such as octet-stream or text/plain leave the kind Unsure for sniffBody; every
    // other type is Other.
    for (std::string_view unsure : kUnsureTypes) {
        if (type == QByteArrayView(unsure.data(), qsizetype(unsure.size())))
            return kind;
    }
    kind.is = ResponseKind::Is::Other;
    return kind;
}

std::optional<ResponseKind::Is> sniffBody(QByteArrayView first, bool whole, UrlClass *pictureClass)
{
    // No more than kSniffedBytes are looked at, so a long body is judged by its first 1024 bytes.
    first = first.first(std::min(first.size(), kSniffedBytes));
    if (const std::optional<UrlClass> picture = pictureSignature(first)) {
        if (pictureClass)
            *pictureClass = *picture;
        return ResponseKind::Is::Picture;
    }
    // No signature has matched, but fewer than 12 bytes of an unfinished body could still grow
    // into one, so no verdict on a page is given either.
    if (first.size() < kLongestSignature && !whole)
        return std::nullopt;
    // Reaching kSniffedBytes counts as the whole body for the page test, because no further bytes
    // would be looked at.
    const std::optional<bool> page = looksLikePage(first, whole || first.size() >= kSniffedBytes);
    if (!page)
        return std::nullopt;
    return *page ? ResponseKind::Is::Page : ResponseKind::Is::Other;
}
