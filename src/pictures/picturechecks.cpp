#include "pictures/picturechecks.h"

#include "pictures/avifdecoding.h"
#include "pictures/headerdecoders.h"

#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {
// A whole JPEG ends with its end-of-image marker; some writers pad a little
// after it. A body cut inside its data has none near its end, also when the
// server declared the cut length.
bool endsLikeAWholeJpeg(const QByteArray &body)
{
    constexpr qsizetype kTrailingRoom = 1024;
    const qsizetype from = std::max<qsizetype>(0, body.size() - kTrailingRoom);
    return body.indexOf("\xff\xd9", from) >= 0;
}

// A WebP file is one RIFF chunk whose header gives the length of the rest;
// a body shorter than that was cut, also when the server declared the cut
// length.
bool holdsTheWholeRiffChunk(const QByteArray &body)
{
    if (body.size() < 12 || !body.startsWith("RIFF"))
        return false;
    const quint64 declared = qFromLittleEndian<quint32>(body.constData() + 4);
    return declared + 8 <= quint64(body.size());
}

QSize headerSize(const QByteArray &body, UrlClass responseClass, const PictureType &type)
{
    // Qt has no AVIF reader of its own: libavif reads the container.
    if (responseClass == UrlAvif)
        return readAvifHeader(body).size;
    // The format's decoder reads the header: JPEG markers, frame and tables;
    // the PNG chunks before the image data, checksums included; the block
    // structure of the whole GIF; the WebP chunks. Decoding the pixels as
    // well cost twice the time of the rest of a crawl, while a cut body is
    // already refused by the transfer check and the file is kept byte for
    // byte; the pixels are decoded where the picture is shown.
    return decoderHeaderSize(body, QByteArrayView(type.format.data(), qsizetype(type.format.size())));
}
} // namespace

bool decodesAs(const QByteArray &body, UrlClass responseClass)
{
    return decodedSize(body, responseClass).isValid();
}

namespace {
// The checks of decodedSize, telling a picture too large to show from one
// its decoder refused.
PictureReading readAs(const QByteArray &body, UrlClass type)
{
    PictureReading reading;
    reading.type = type;
    reading.verdict = PictureReading::Verdict::Unreadable;
    const PictureType *row = pictureTypeOf(type);
    if (!row)
        return reading;
    if (type == UrlWebp && !holdsTheWholeRiffChunk(body))
        return reading;
    const QSize size = headerSize(body, type, *row);
    if (!size.isValid())
        return reading;
    // Refused from its header, before any buffer of its size exists.
    if (qint64(size.width()) * size.height() > kMaxPicturePixels) {
        reading.verdict = PictureReading::Verdict::TooLarge;
        reading.size = size;
        return reading;
    }
    if (type == UrlJpeg && !endsLikeAWholeJpeg(body))
        return reading;
    reading.verdict = PictureReading::Verdict::Read;
    reading.size = size;
    return reading;
}

// An ISO base media file ("ftyp" box first) whose major or one of whose
// compatible brands is an AVIF one.
bool isAvifFile(QByteArrayView body)
{
    if (body.size() < 16 || body.sliced(4, 4) != "ftyp")
        return false;
    const quint32 boxSize = qFromBigEndian<quint32>(body.data());
    const qsizetype end = std::min<qsizetype>(body.size(), boxSize < 16 ? 16 : qsizetype(boxSize));
    // The major brand at 8, a minor version at 12, compatible brands from 16.
    for (qsizetype at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        const QByteArrayView brand = body.sliced(at, 4);
        if (brand == "avif" || brand == "avis")
            return true;
    }
    return false;
}
} // namespace

UrlClass pictureClassOfBytes(QByteArrayView body)
{
    if (body.startsWith("\xff\xd8\xff"))
        return UrlJpeg;
    if (body.startsWith("\x89PNG\r\n\x1a\n"))
        return UrlPng;
    if (body.startsWith("GIF87a") || body.startsWith("GIF89a"))
        return UrlGif;
    if (body.size() >= 12 && body.startsWith("RIFF") && body.sliced(8, 4) == "WEBP")
        return UrlWebp;
    if (isAvifFile(body))
        return UrlAvif;
    return UrlPage;
}

PictureReading readPicture(const QByteArray &body)
{
    const UrlClass type = pictureClassOfBytes(body);
    if (type == UrlPage)
        return {};
    return readAs(body, type);
}

QSize decodedSize(const QByteArray &body, UrlClass responseClass)
{
    const PictureReading reading = readAs(body, responseClass);
    return reading.verdict == PictureReading::Verdict::Read ? reading.size : QSize();
}

bool transferComplete(const TransferOutcome &outcome, qint64 bodySize)
{
    if (outcome.curlResult != 0)
        return false;
    if (outcome.httpStatus < 200 || outcome.httpStatus > 299)
        return false;
    const qint64 received = outcome.receivedBytes >= 0 ? outcome.receivedBytes : bodySize;
    return received >= outcome.declaredLength;
}
