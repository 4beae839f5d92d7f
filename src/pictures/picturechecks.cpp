#include "pictures/picturechecks.h"

#include "pictures/avifdecoding.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {
char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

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
        return ReadAvifHeader(body).size;
    const QByteArray format(type.format.data(), qsizetype(type.format.size()));
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // The format's decoder reads the header: JPEG markers, frame and tables;
    // the PNG chunks before the image data, checksums included; the block
    // structure of the whole GIF; the WebP chunks. Decoding the pixels as
    // well cost twice the time of the rest of a crawl, while a cut body is
    // already refused by the transfer check and the file is kept byte for
    // byte; the pixels are decoded where the picture is shown.
    return reader.size();
}
} // namespace

bool LooksLikePicture(const QByteArray &body)
{
    if (body.size() < 104)
        return false;
    for (int start = 0; start < 100; ++start) {
        if (upperAscii(body[start]) == 'H' && upperAscii(body[start + 1]) == 'T'
            && upperAscii(body[start + 2]) == 'M' && upperAscii(body[start + 3]) == 'L')
            return false;
    }
    return true;
}

bool DecodesAs(const QByteArray &body, UrlClass responseClass)
{
    return DecodedSize(body, responseClass).isValid();
}

QSize DecodedSize(const QByteArray &body, UrlClass responseClass)
{
    const PictureType *type = PictureTypeOf(responseClass);
    if (!type)
        return {};
    if (responseClass == UrlWebp && !holdsTheWholeRiffChunk(body))
        return {};
    const QSize size = headerSize(body, responseClass, *type);
    if (!size.isValid())
        return {};
    // Showing such a picture would take gigabytes: it is refused from its
    // header, before any buffer of its size exists.
    if (qint64(size.width()) * size.height() > kMaxPicturePixels)
        return {};
    if (responseClass == UrlJpeg && !endsLikeAWholeJpeg(body))
        return {};
    return size;
}

bool TransferComplete(const TransferOutcome &outcome, qint64 bodySize)
{
    if (outcome.curlResult != 0)
        return false;
    if (outcome.httpStatus < 200 || outcome.httpStatus > 299)
        return false;
    const qint64 received = outcome.receivedBytes >= 0 ? outcome.receivedBytes : bodySize;
    return received >= outcome.declaredLength;
}
