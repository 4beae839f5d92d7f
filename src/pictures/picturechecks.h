#pragma once

#include "html/urlclass.h"

#include <QByteArray>
#include <QSize>
#include <QString>

// Tests a fetched body must pass before it is kept as a picture.

// The body test: false for fewer than 104 bytes and for a body with "HTML"
// (any case) starting in its first 100 bytes, so error pages sent with a
// picture type are refused.
bool LooksLikePicture(const QByteArray &body);

// Whether the body decodes in the picture format its response declared; any
// other class fails. No format guessing: a GIF sent as image/jpeg fails.
// The decoder reads the header (for a GIF, the block structure of the whole
// file), not the pixels; a JPEG must also end with its end-of-image marker,
// a WebP or AVIF must hold every byte its container declares, and no
// picture may declare more than kMaxPicturePixels. Safe on any thread.
bool DecodesAs(const QByteArray &body, UrlClass responseClass);
// The same checks, giving the picture's width and height as its header
// declares them; an invalid size when it fails them.
QSize DecodedSize(const QByteArray &body, UrlClass responseClass);

// Pictures with more pixels than this are refused (a 10,000 x 10,000 one
// passes).
inline constexpr qint64 kMaxPicturePixels = 100'000'000;

// How a transfer ended, as the fetch slot saw it.
struct TransferOutcome
{
    int curlResult = 0;         // CURLcode; 0 means the transfer completed
    int httpStatus = 200;
    qint64 declaredLength = 0;  // declared body length; 0 or -1 when none
    qint64 receivedBytes = -1;  // bytes received; -1 means the body's size
    // Why the transfer failed, in the transport's words ("transfer failed:
    // Couldn't connect to server", "HTTP status 404 Not Found"); empty when
    // it did not, or when nobody said.
    QString failureText;
};

// A picture whose transfer ended in an error, whose status is not 2xx or
// whose body is shorter than declared is cut or failed: decoders accept a
// half JPEG, so the body test alone would let it through.
bool TransferComplete(const TransferOutcome &outcome, qint64 bodySize);
