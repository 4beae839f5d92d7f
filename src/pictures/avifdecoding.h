#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QSize>

// Reading AVIF pictures through libavif: Qt has no reader of its own for
// them here.

struct AvifHeader
{
    QSize size; // invalid when the body is not a whole AVIF
    bool hasAlpha = false;
    // The format decodeAvif gives: ARGB32 with an alpha plane, else RGB32.
    QImage::Format imageFormat() const { return hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32; }
};

// The picture's header (the container's boxes, not the AV1 data); its size
// is invalid when the body is not a whole AVIF: no file type box naming
// AVIF, boxes that cannot be parsed, or a box running past the end of the
// body (a cut file).
AvifHeader readAvifHeader(QByteArrayView body);

// Whether the body starts like an AVIF file: a file type box that names
// AVIF as its major or one of its compatible brands.
bool looksLikeAvif(QByteArrayView head);

// The first frame decoded to 8-bit RGB(A) in the header's imageFormat(); a null image when the body does
// not decode, or when the picture has more than maxPixels pixels (checked
// from the header, before any pixel buffer exists).
QImage decodeAvif(QByteArrayView body, qint64 maxPixels);
