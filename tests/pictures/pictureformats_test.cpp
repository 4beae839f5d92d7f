#include "pictures/avifdecoding.h"
#include "pictures/picturechecks.h"
#include "ui/thumbnailcache.h"
#include "ui/thumbnailloader.h"
#include "support/fixturepictures.h"
#include "support/sandbox.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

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
