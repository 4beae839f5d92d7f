#pragma once

#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <string_view>

// What an address is taken for, judged from its spelling alone, and what a
// response is taken for, judged from its Content-Type. The numbers are part
// of the stored formats (link records, the picture table's Type), so a
// stored number outside these is carried as it is, never mapped.
enum UrlClass : int
{
    UrlJpeg = 0,
    UrlGif = 1,
    UrlPage = 2,
    UrlRefused = 3,
    UrlPng = 4,
    UrlWebp = 5,
    UrlAvif = 6,
};

// One picture type the crawl takes. Everything that tells the picture types
// apart reads it from here, so a type is added or changed in one row.
struct PictureType
{
    UrlClass urlClass;
    // The address endings that give the class, compared without regard to
    // letter case; the first is the one the command line lists.
    std::array<std::string_view, 2> endings;
    // The subtype of "image/" in a Content-Type, which is also the name the
    // image decoder knows the format by.
    std::string_view format;
    // For the person reading a message.
    std::string_view name;
};

inline constexpr std::array<PictureType, 5> kPictureTypes{{
    {UrlJpeg, {"jpg", "jpeg"}, "jpeg", "JPEG"},
    {UrlGif, {"gif", {}}, "gif", "GIF"},
    {UrlPng, {"png", {}}, "png", "PNG"},
    {UrlWebp, {"webp", {}}, "webp", "WebP"},
    {UrlAvif, {"avif", {}}, "avif", "AVIF"},
}};

// The row of a picture class; null for a page, a refused address or any
// other stored number.
constexpr const PictureType *pictureTypeOf(UrlClass urlClass)
{
    for (const PictureType &type : kPictureTypes) {
        if (type.urlClass == urlClass)
            return &type;
    }
    return nullptr;
}

// The position of a picture class in kPictureTypes; -1 for any other number.
constexpr int pictureTypeIndex(UrlClass urlClass)
{
    for (std::size_t i = 0; i < kPictureTypes.size(); ++i) {
        if (kPictureTypes[i].urlClass == urlClass)
            return int(i);
    }
    return -1;
}

// The URL class of an address: a query always makes a page; otherwise
// the last letters decide (no dot is needed: "/photojpg" is a JPEG).
UrlClass classifyUrl(QByteArrayView url);

// True when the last three characters of a file name, upper-cased, are "JPG".
bool isJpegName(QByteArrayView name);

// True for the picture classes (JPEG, GIF, PNG, WebP, AVIF).
constexpr bool isPictureClass(UrlClass urlClass)
{
    return pictureTypeOf(urlClass) != nullptr;
}
