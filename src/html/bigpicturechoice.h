#pragma once

#include "html/urlclass.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>

class TagScanner;

// The one picture a page behind a thumbnail stands for. Galleries link each
// thumbnail to a page that shows the photo, often scaled, beside the
// gallery's navigation (other thumbnails, previous and next, the index) and
// the site's logos and icons. In order of preference:
//   1. the address a link around a shown picture leads to, when it is a
//      picture: the original behind a scaled copy (the largest shown such
//      picture when there are several);
//   2. a link to a picture file with no picture inside ("Original file");
//   3. the largest picture the page shows outside any link (its largest
//      form where it offers several), then one shown inside a link to a
//      page (a photo that leads to the next slide).
// A picture the page gives a size below kIconSide on a side is an icon, and
// one the search knows already (its thumbnails and the pictures of the
// gallery's own pages, logos among them: `known`) is never chosen.
struct BigPictureChoice
{
    QByteArray address; // canonical
    UrlClass kind = UrlJpeg;
    int width = 0; // the size the page gives, 0 when none
    int height = 0;
};

inline constexpr int kIconSide = 100;

std::optional<BigPictureChoice> chooseBigPicture(TagScanner &scanner, QByteArrayView page, QByteArrayView pageUrl,
                                                 const std::function<bool(const QByteArray &address)> &known);
