#pragma once

#include <QByteArrayView>

// What an address is taken for, judged from its spelling alone, and what a
// response is taken for, judged from its Content-Type. The numbers are part
// of the stored formats (link records, the picture table's Type), so a
// stored number outside these is carried as it is, never mapped.
enum UrlClass : int {
    UrlJpeg = 0,
    UrlGif = 1,
    UrlPage = 2,
    UrlRefused = 3,
    UrlPng = 4,
};

// The URL class of an address: a query always makes a page; otherwise
// the last letters decide (no dot is needed: "/photojpg" is a JPEG).
UrlClass ClassifyUrl(QByteArrayView url);

// True when the last three characters of a file name, upper-cased, are "JPG".
bool IsJpegName(QByteArrayView name);

// True for the picture classes (JPEG, GIF, PNG).
inline bool IsPictureClass(UrlClass urlClass)
{
    return urlClass == UrlJpeg || urlClass == UrlGif || urlClass == UrlPng;
}
