#pragma once

#include "html/urlclass.h"

#include <QByteArray>
#include <QByteArrayView>

// One found address. It travels and is stored as a one-line text:
//   Url|Kind|Width|Height|Reserved|  [**PairUrl|PairKind|PairWidth|PairHeight|PairReserved|]  *#PageUrl|
// The text form is kept in search stores across runs, so it never changes.
struct urlinfo
{
    QByteArray PageUrl; // the page it was found on (the referrer)
    QByteArray Url; // relative as found until resolved
    qint32 Width = 0; // size the page gave, 0 when none
    qint32 Height = 0;
    qint32 Reserved = 0; // carried through unchanged
    UrlClass Kind = UrlJpeg; // any stored number is kept
    bool HasPair = false;
    QByteArray PairUrl; // relative as found
    qint32 PairWidth = 0;
    qint32 PairHeight = 0;
    qint32 PairReserved = 0;
    UrlClass PairKind = UrlJpeg;

    bool operator==(const urlinfo &) const = default;
};

// The text form; empty when Url is empty or only blanks.
QByteArray encodeLinkRecord(const urlinfo &record);

// The record of a text form. Number fields that are empty or not whole
// numbers give 0; "**" anywhere marks a pair; PageUrl follows the first "*#"
// (without one it is read from the second character).
urlinfo decodeLinkRecord(QByteArrayView text);

// One '|'-terminated field: the bytes from position (0-based) up to the next
// '|' or the end of the text. position moves just past that '|' (or to the
// end). A position at or past the end gives the empty field.
QByteArray readField(QByteArrayView text, qsizetype &position);

// Whether a picture's pair row names no link: a picture saved outside one
// gets the directory placeholder "dir/*#page|" (or nothing at all), which
// leads to no bigger picture. Such a picture is its own big picture.
bool isOwnBigPicture(QByteArrayView pairRow);
