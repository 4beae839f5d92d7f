#include "pictures/avifdecoding.h"

#include <avif/avif.h>

#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <memory>

namespace {
struct DecoderDeleter
{
    void operator()(avifDecoder *decoder) const { avifDecoderDestroy(decoder); }
};
using Decoder = std::unique_ptr<avifDecoder, DecoderDeleter>;

// A decoder that has parsed the body's boxes, or null. It decodes on one
// thread: the intake already runs several checks at once on its workers.
Decoder parsed(QByteArrayView body)
{
    if (!looksLikeAvif(body))
        return {};
    Decoder decoder(avifDecoderCreate());
    if (!decoder)
        return {};
    decoder->maxThreads = 1;
    decoder->ignoreExif = AVIF_TRUE;
    decoder->ignoreXMP = AVIF_TRUE;
    if (avifDecoderSetIOMemory(decoder.get(), reinterpret_cast<const uint8_t *>(body.data()), size_t(body.size()))
            != AVIF_RESULT_OK
        || avifDecoderParse(decoder.get()) != AVIF_RESULT_OK)
        return {};
    return decoder;
}

// Every top-level box must end inside the body. The parser reads only the
// boxes it needs up front, so a file cut inside its picture data would
// otherwise pass.
bool boxesFit(QByteArrayView body)
{
    const auto bytes = reinterpret_cast<const uchar *>(body.data());
    const quint64 total = quint64(body.size());
    quint64 at = 0;
    while (at < total) {
        if (total - at < 8)
            return false;
        quint64 size = qFromBigEndian<quint32>(bytes + at);
        if (size == 1) {
            if (total - at < 16)
                return false;
            size = qFromBigEndian<quint64>(bytes + at + 8);
        } else if (size == 0) {
            return true; // the box runs to the end of the file
        }
        if (size < 8 || size > total - at)
            return false;
        at += size;
    }
    return true;
}
} // namespace

bool looksLikeAvif(QByteArrayView head)
{
    if (head.size() < 16 || head.sliced(4, 4) != "ftyp")
        return false;
    const qsizetype boxSize = qsizetype(qFromBigEndian<quint32>(head.data()));
    const qsizetype end = std::min(head.size(), boxSize);
    const auto isAvifBrand = [&](qsizetype at) {
        const QByteArrayView brand = head.sliced(at, 4);
        return brand == "avif" || brand == "avis";
    };
    if (isAvifBrand(8))
        return true;
    // Compatible brands follow the major brand and its version.
    for (qsizetype at = 16; at + 4 <= end; at += 4) {
        if (isAvifBrand(at))
            return true;
    }
    return false;
}

AvifHeader readAvifHeader(QByteArrayView body)
{
    if (!boxesFit(body))
        return {};
    const Decoder decoder = parsed(body);
    if (!decoder || decoder->image->width == 0 || decoder->image->height == 0)
        return {};
    if (decoder->image->width > uint32_t(INT_MAX) || decoder->image->height > uint32_t(INT_MAX))
        return {};
    AvifHeader header;
    header.size = QSize(int(decoder->image->width), int(decoder->image->height));
    header.hasAlpha = decoder->alphaPresent;
    return header;
}

QImage decodeAvif(QByteArrayView body, qint64 maxPixels)
{
    const Decoder decoder = parsed(body);
    if (!decoder)
        return {};
    const avifImage *parsedImage = decoder->image;
    if (parsedImage->width == 0 || parsedImage->height == 0 || parsedImage->width > uint32_t(INT_MAX)
        || parsedImage->height > uint32_t(INT_MAX) || qint64(parsedImage->width) * parsedImage->height > maxPixels)
        return {};
    if (avifDecoderNextImage(decoder.get()) != AVIF_RESULT_OK)
        return {};
    avifImage *frame = decoder->image;
    const AvifHeader header{QSize(), decoder->alphaPresent == AVIF_TRUE};
    QImage image(int(frame->width), int(frame->height), header.imageFormat());
    if (image.isNull())
        return {};
    // The converter writes straight into the picture's rows, in the byte
    // order of Qt's 32-bit pixels (without alpha it writes 255 there).
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, frame);
    rgb.format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_ARGB;
    rgb.depth = 8;
    rgb.pixels = image.bits();
    rgb.rowBytes = uint32_t(image.bytesPerLine());
    if (avifImageYUVToRGB(frame, &rgb) != AVIF_RESULT_OK)
        return {};
    return image;
}
