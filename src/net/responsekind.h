#pragma once

#include "html/urlclass.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// What an answer is, whatever its address looks like: a page to read, a
// picture to take in, or something the crawl has no use for (an archive, a
// video, a document), which ends at its header.
struct ResponseKind
{
    enum class Is
    {
        Page,
        Picture,
        Other,
        Unsure
    };
    Is is = Is::Unsure;
    UrlClass picture = UrlPage; // the picture class, for Is::Picture
    QByteArray mediaType; // as the response named it, lower case; empty when it named none

    bool page() const { return is == Is::Page; }
    bool other() const { return is == Is::Other; }
    bool unsure() const { return is == Is::Unsure; }
};

// The kind a response's Content-Type gives (the media type as HTTP defines
// it: any case, parameters after ';' ignored). A missing type, and the
// types servers give whatever they send (octet-stream, text/plain, XML),
// are Unsure: the first bytes of the body tell.
ResponseKind responseKindOf(const QList<QByteArray> &headerLines);

// The kind the first bytes of a body show: a picture by its signature, a
// page by its markup, else Other. Nothing while they are too few to tell
// and more may come (whole: the body has ended).
std::optional<ResponseKind::Is> sniffBody(QByteArrayView first, bool whole, UrlClass *pictureClass = nullptr);

// The bytes sniffing looks at, at most.
inline constexpr qsizetype kSniffedBytes = 1024;
