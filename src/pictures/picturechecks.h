#pragma once

#include "html/urlclass.h"

#include <QByteArray>
#include <QSize>
#include <QString>

// Tests a fetched body must pass before it is kept as a picture.

// The picture type a body's first bytes give (the signature each format
// starts with: JPEG's FF D8 FF, PNG's eight bytes, "GIF87a"/"GIF89a", a
// RIFF chunk of WEBP, an ISO file whose brands name AVIF); UrlPage for a
// body that starts as none of them, an error page sent as a picture for
// one. The name and served type of a picture are guesses; this is not.
UrlClass pictureClassOfBytes(QByteArrayView body);

// What a body read as: the type its bytes give and, where its decoder
// read it, its width and height.
struct PictureReading
{
    enum class Verdict
    {
        Read, // a whole picture of that type
        NotAPicture, // no picture type's signature
        Unreadable, // the signature of type, but its decoder refused the rest
        TooLarge, // read, but with more than kMaxPicturePixels pixels
    };
    Verdict verdict = Verdict::NotAPicture;
    UrlClass type = UrlPage;
    QSize size; // Read and TooLarge
};

// Judges a body by its bytes alone, whatever its size, its address's
// ending or its Content-Type: the checks of decodedSize, in the type the
// signature gives. Safe on any thread.
PictureReading readPicture(const QByteArray &body);

// Whether the body decodes in the given picture format; any other class
// fails, and a GIF read as a JPEG fails (readPicture finds the format).
// The decoder reads the header (for a GIF, the block structure of the whole
// file), not the pixels; a JPEG must also end with its end-of-image marker,
// a WebP or AVIF must hold every byte its container declares, and no
// picture may declare more than kMaxPicturePixels. Safe on any thread.
bool decodesAs(const QByteArray &body, UrlClass responseClass);
// The same checks, giving the picture's width and height as its header
// declares them; an invalid size when it fails them.
QSize decodedSize(const QByteArray &body, UrlClass responseClass);

// Pictures with more pixels than this are refused from their header (a
// 10,000 x 10,000 one passes): showing one would take gigabytes.
inline constexpr qint64 kMaxPicturePixels = 100'000'000;

// How a transfer ended, as the fetch slot saw it.
struct TransferOutcome
{
    int curlResult = 0; // CURLcode; 0 means the transfer completed
    int httpStatus = 200;
    qint64 declaredLength = 0; // declared body length; 0 or -1 when none
    qint64 receivedBytes = -1; // bytes received; -1 means the body's size
    // Why the transfer failed, in the transport's words ("transfer failed:
    // Couldn't connect to server", "HTTP status 404 Not Found"); empty when
    // it did not, or when nobody said.
    QString failureText;
};

// A picture whose transfer ended in an error, whose status is not 2xx or
// whose body is shorter than declared is cut or failed: decoders accept a
// half JPEG, so reading the picture alone would let it through.
bool transferComplete(const TransferOutcome &outcome, qint64 bodySize);
