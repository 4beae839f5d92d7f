#pragma once

#include "html/urlclass.h"

#include <QByteArray>
#include <QByteArrayView>

// One found address. It travels and is stored as a one-line text:
//   Url|Kind|Width|Height|Reserved|  [**PairUrl|PairKind|PairWidth|PairHeight|PairReserved|]  *#PageUrl|
// The text form is kept in search stores across runs, so it never changes.
struct FoundLink
{
    QByteArray pageUrl; // the page it was found on (the referrer)
    QByteArray url; // relative as found until resolved
    qint32 width = 0; // size the page gave, 0 when none
    qint32 height = 0;
    qint32 reserved = 0; // carried through unchanged
    UrlClass kind = UrlJpeg; // any stored number is kept
    bool hasPair = false;
    QByteArray pairUrl; // relative as found
    qint32 pairWidth = 0;
    qint32 pairHeight = 0;
    qint32 pairReserved = 0;
    UrlClass pairKind = UrlJpeg;

    bool operator==(const FoundLink &) const = default;
};

// The text form; empty when url is empty or only blanks.
QByteArray encodeLinkRecord(const FoundLink &record);

// The record of a text form. Number fields that are empty or not whole
// numbers give 0; "**" anywhere marks a pair; pageUrl follows the first "*#"
// (without one it is read from the second character).
FoundLink decodeLinkRecord(QByteArrayView text);

// One '|'-terminated field: the bytes from position (0-based) up to the next
// '|' or the end of the text. position moves just past that '|' (or to the
// end). A position at or past the end gives the empty field.
QByteArray readField(QByteArrayView text, qsizetype &position);

// Whether a picture's pair row names no link: a picture saved outside one
// gets the directory placeholder "dir/*#page|" (or nothing at all), which
// leads to no bigger picture. Such a picture is its own big picture.
bool isOwnBigPicture(QByteArrayView pairRow);
