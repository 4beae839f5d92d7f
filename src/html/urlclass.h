#pragma once

#include <QByteArrayView>

// What an address is taken for, judged from its spelling alone. The numbers
// are part of the stored formats (link records, the picture table's Type).
enum UrlClass : int {
    UrlJpeg = 0,
    UrlGif = 1,
    UrlPage = 2,
    UrlRefused = 3,
    UrlPng = 4,
};

// The URL class code of an address: a query always makes a page; otherwise
// the last letters decide (no dot is needed: "/photojpg" is a JPEG).
int ClassifyUrl(QByteArrayView url);

// True when the last three characters of a file name, upper-cased, are "JPG".
bool IsJpegName(QByteArrayView name);

// True for the picture classes (JPEG, GIF, PNG).
inline bool IsPictureClass(int urlClass)
{
    return urlClass == UrlJpeg || urlClass == UrlGif || urlClass == UrlPng;
}
