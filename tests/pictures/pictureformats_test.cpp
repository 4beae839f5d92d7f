#include "pictures/avifdecoding.h"
#include "pictures/headerdecoders.h"
#include "pictures/picturechecks.h"
#include "ui/thumbnailcache.h"
#include "ui/thumbnailloader.h"
#include "support/fixturepictures.h"
#include "support/sandbox.h"
#include "testpictures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

// WebP comes from Qt's image format plugins, AVIF from the program's own
// reader: every QImageReader of the gallery and the viewer reads both.
TEST(PictureFormats, readersOfTheGalleryAndViewerReadWebpAndAvifBySuffixOrContent)
{
    Sandbox sandbox;
    for (const char *name : {"photo.webp", "photo.avif"}) {
        const QByteArray bytes = fixturePicture(name);
        ASSERT_FALSE(bytes.isEmpty()) << name;
        // Saved under its web name, or under one without a picture suffix
        // ("show.php-id=3").
        for (const QString &file : {sandbox.writeFile(QString::fromLatin1(name), bytes),
                                    sandbox.writeFile(QStringLiteral("show.php-id=3"), bytes)}) {
            QImageReader reader(file);
            EXPECT_EQ(reader.size(), QSize(64, 48)) << name << ' ' << file.toStdString();
            const QImage image = reader.read();
            EXPECT_EQ(image.size(), QSize(64, 48)) << name << ' ' << reader.errorString().toStdString();
            QFile::remove(file);
        }
        const Thumbnail made = makeThumbnail(ThumbnailCache(), sandbox.writeFile(QString::fromLatin1(name), bytes),
                                             ThumbnailCache::Flavor::Normal);
        EXPECT_TRUE(made.recognised) << name;
        EXPECT_EQ(made.bottomText, QStringLiteral("64x48x24b")) << name;
    }
}

TEST(PictureFormats, avifDecodesToTheColoursItWasMadeFrom)
{
    // Both fixtures are lossy encodings of one picture: their colours agree
    // closely unless a channel or a plane is read wrongly.
    const QImage avif = decodeAvif(fixturePicture("photo.avif"), kMaxPicturePixels);
    const QImage webp = QImage::fromData(fixturePicture("photo.webp"), "webp");
    ASSERT_EQ(avif.size(), QSize(64, 48));
    ASSERT_EQ(webp.size(), QSize(64, 48));
    const auto channels = [](QRgb c) { return std::array<int, 3>{qRed(c), qGreen(c), qBlue(c)}; };
    for (const QPoint at : {QPoint(5, 5), QPoint(32, 24), QPoint(60, 40)}) {
        const auto a = channels(avif.pixel(at));
        const auto w = channels(webp.pixel(at));
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(std::abs(a[i] - w[i]), 24) << "channel " << i << " at " << at.x() << ',' << at.y();
    }
    EXPECT_EQ(qAlpha(avif.pixel(10, 10)), 255);

    // The pixel bound is checked from the header, before decoding.
    EXPECT_TRUE(decodeAvif(fixturePicture("photo.avif"), 64 * 48 - 1).isNull());
    EXPECT_TRUE(decodeAvif(fixturePicture("photo.webp"), kMaxPicturePixels).isNull());
    EXPECT_TRUE(decodeAvif(QByteArray(), kMaxPicturePixels).isNull());
}

namespace {
QSize qtReaderSize(const QByteArray &body, const QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    return reader.size();
}

// A PNG chunk with its checksum, for a header built by hand.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk;
    const quint32 length = quint32(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += char((length >> shift) & 0xff);
    chunk += type + data;
    const quint32 crc =
        quint32(crc32(0, reinterpret_cast<const Bytef *>(chunk.constData() + 4), uInt(chunk.size() - 4)));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += char((crc >> shift) & 0xff);
    return chunk;
}

QByteArray pngWithHeader(quint32 width, quint32 height, char bitDepth = 8, char colourType = 2)
{
    QByteArray header;
    for (const quint32 value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += char((value >> shift) & 0xff);
    header += bitDepth;
    header += colourType;
    header += QByteArray(3, '\0');
    const QByteArray whole = makePng(2, 2);
    // The signature, the new header, then the real picture's chunks after
    // its own header (8 + 25 bytes).
    return whole.left(8) + pngChunk("IHDR", header) + whole.mid(33);
}
} // namespace

// The crawl reads sizes with the decoders directly rather than through
// QImageReader (which looks up every plugin per picture); the gallery shows
// the pictures through QImageReader, so both must take and refuse the same
// bodies: whole pictures, every cut of their first bytes, every first byte
// damaged, and headers that are well formed but say what no decoder takes.
TEST(PictureFormats, theCrawlsHeaderDecodersAgreeWithTheGallerysReader)
{
    QByteArray damagedAncillary = makePng(8, 8);
    const QByteArray text = pngChunk("tEXt", QByteArray("Comment\0x"));
    damagedAncillary.insert(33, text);
    damagedAncillary[33 + text.size() - 1] = char(damagedAncillary[33 + text.size() - 1] ^ 0x55);
    const std::array<std::pair<QByteArray, QByteArray>, 10> pictures{{
        {"jpeg", makeJpeg(40, 30)},
        {"png", makePng(40, 30)},
        {"gif", makeGif(16, 12, 2)},
        {"webp", encodedImage(noisyImage(20, 10), "WEBP")},
        {"png", damagedAncillary},
        {"png", pngWithHeader(3'000'000, 2)},
        {"png", pngWithHeader(0, 5)},
        {"png", pngWithHeader(5, 5, 3, 2)},
        {"png", pngWithHeader(0x80000000u, 1)},
        {"jpeg", makePng(4, 4)},
    }};
    int compared = 0;
    for (const auto &[format, whole] : pictures) {
        ASSERT_FALSE(whole.isEmpty()) << format.constData();
        std::vector<QByteArray> bodies{whole};
        for (qsizetype length = 0; length < std::min<qsizetype>(whole.size(), 400); ++length)
            bodies.push_back(whole.left(length));
        for (qsizetype at = 0; at < std::min<qsizetype>(whole.size(), 200); ++at) {
            QByteArray damaged = whole;
            damaged[at] = char(damaged[at] ^ 0xff);
            bodies.push_back(damaged);
        }
        for (const QByteArray &body : bodies) {
            const QSize expected = qtReaderSize(body, format);
            const QSize read = decoderHeaderSize(body, format);
            EXPECT_EQ(read.isValid(), expected.isValid()) << format.constData() << ", " << body.size() << " bytes";
            if (read.isValid() && expected.isValid()) {
                EXPECT_EQ(read, expected) << format.constData() << ", " << body.size() << " bytes";
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 3000);
    EXPECT_EQ(decoderHeaderSize(makeJpeg(40, 30), "jpeg"), QSize(40, 30));
    EXPECT_EQ(decoderHeaderSize(makePng(40, 30), "png"), QSize(40, 30));
}
