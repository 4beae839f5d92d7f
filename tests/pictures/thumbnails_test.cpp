/*
 * Tests for the thumbnail cache and loader, run inside a Sandbox whose cache home holds the
 * cache's files. The fixture writes pictures under pics/ and can set a file's modification time,
 * which makeThumbnail and readFresh compare with the time stored in a kept thumbnail. The loader
 * test holds its worker at a Gate, which decides when each result is made relative to dropPending.
 */
#include "ui/thumbnailcache.h"
#include "ui/thumbnailloader.h"
#include "support/gate.h"
#include "support/picturefiles.h"
#include "support/sandbox.h"
#include "support/waitfor.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class Thumbnails : public ::testing::Test
{
protected:
    QString picture(const QString &name, const QByteArray &bytes)
    {
        return sandbox.writeFile(QStringLiteral("pics/") + name, bytes);
    }
    static void touch(const QString &file, const QDateTime &when)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }

    // Members are built in declaration order, so the sandbox exists before the cache, whose root
    // the first test expects under the sandbox's cache home.
    Sandbox sandbox;
    ThumbnailCache cache;
};

// 640 by 480 scales to 128 by 96 for the normal flavour. The kept file is named by the MD5 hex of
// the picture's file URI, and the test also checks its text chunks, its permissions and that it is
// alone in its directory.
TEST_F(Thumbnails, CacheFileFollowsTheDesktopStandard)
{
    EXPECT_EQ(cache.root(), sandbox.cacheHome() + QStringLiteral("/thumbnails"));
    const QString file = picture(QStringLiteral("a b.jpg"), FixtureJpeg(640, 480, 1));
    const Thumbnail made = makeThumbnail(cache, file, ThumbnailCache::Flavor::Normal);
    ASSERT_TRUE(made.recognised);
    EXPECT_EQ(made.bottomText, QStringLiteral("640x480x24b"));
    EXPECT_EQ(made.image.size(), QSize(128, 96));

    const QByteArray uri = "file://" + QFile::encodeName(QFileInfo(file).absoluteFilePath()).replace(" ", "%20");
    const QString kept = sandbox.cacheHome() + QStringLiteral("/thumbnails/normal/")
        + QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) + QStringLiteral(".png");
    ASSERT_TRUE(QFile::exists(kept)) << kept.toStdString();
    QFile png(kept);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QByteArray bytes = png.readAll();
    EXPECT_TRUE(bytes.startsWith("\x89PNG"));
    // Plain text chunks, ahead of the pixels.
    const QByteArray mtime = QByteArray::number(QFileInfo(file).lastModified().toSecsSinceEpoch());
    const qsizetype uriChunk = bytes.indexOf("tEXtThumb::URI" + QByteArray(1, '\0') + uri);
    const qsizetype mtimeChunk = bytes.indexOf("tEXtThumb::MTime" + QByteArray(1, '\0') + mtime);
    EXPECT_GT(uriChunk, 0);
    EXPECT_GT(mtimeChunk, 0);
    EXPECT_LT(qMax(uriChunk, mtimeChunk), bytes.indexOf("IDAT"));
    EXPECT_EQ(QImage::fromData(bytes, "png").size(), QSize(128, 96));
    EXPECT_EQ(QFileInfo(kept).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    // Nothing half-written is left beside it.
    EXPECT_EQ(QDir(QFileInfo(kept).absolutePath()).entryList(QDir::Files).size(), 1);
}

// The red 20 by 10 marker cannot come from the 300 by 200 PNG, so getting it back shows the kept
// thumbnail was reused because its stored time matched. Five seconds later the times differ, so a
// real thumbnail is made at 128 by 85 (200 × 128 / 300 = 85.3, cut down), and only the new time
// reads as fresh.
TEST_F(Thumbnails, KeptThumbnailIsReusedWhileFreshAndRemadeWhenThePictureChanges)
{
    const QString file = picture(QStringLiteral("p.png"), fixturePng(300, 200, 2));
    const QDateTime first = QDateTime::fromSecsSinceEpoch(1700000000);
    touch(file, first);
    // A kept thumbnail that could not come from the file: reused as it is.
    QImage marker(20, 10, QImage::Format_RGB32);
    marker.fill(Qt::red);
    ASSERT_TRUE(cache.write(file, first.toSecsSinceEpoch(), ThumbnailCache::Flavor::Normal, marker, {300, 200}));
    Thumbnail made = makeThumbnail(cache, file, ThumbnailCache::Flavor::Normal);
    EXPECT_EQ(made.image.size(), QSize(20, 10));
    EXPECT_EQ(made.bottomText, QStringLiteral("300x200x24b"));

    touch(file, first.addSecs(5));
    made = makeThumbnail(cache, file, ThumbnailCache::Flavor::Normal);
    EXPECT_EQ(made.image.size(), QSize(128, 85));
    EXPECT_EQ(cache.readFresh(file, first.addSecs(5).toSecsSinceEpoch(), ThumbnailCache::Flavor::Normal).size(),
              QSize(128, 85));
    EXPECT_TRUE(cache.readFresh(file, first.toSecsSinceEpoch(), ThumbnailCache::Flavor::Normal).isNull());
}

// Missing, non-picture and empty files all give the same unrecognised result, with no image and
// the text "0 x0 b" with its space. The GIF case shows the depth reported as 8 bits, against 24
// for the JPEG and PNG.
TEST_F(Thumbnails, MissingOrUnreadableFilesGiveThePlaceholderText)
{
    const struct
    {
        const char *name;
        QString file;
    } cases[] = {
        {"missing", sandbox.path() + QStringLiteral("/pics/gone.jpg")},
        {"not a picture", picture(QStringLiteral("text.jpg"), "just some text, no picture")},
        {"empty", picture(QStringLiteral("empty.png"), {})},
    };
    for (const auto &c : cases) {
        const Thumbnail made = makeThumbnail(cache, c.file, ThumbnailCache::Flavor::Large);
        EXPECT_FALSE(made.recognised) << c.name;
        EXPECT_TRUE(made.image.isNull()) << c.name;
        EXPECT_EQ(made.bottomText, QStringLiteral("0 x0 b")) << c.name;
    }
    EXPECT_EQ(
        makeThumbnail(cache, picture(QStringLiteral("g.gif"), fixtureGif(40, 30, 3)), ThumbnailCache::Flavor::Normal)
            .bottomText,
        QStringLiteral("40x30x8b"));
}

TEST_F(Thumbnails, ResultsOfAnAbandonedPageAreDropped)
{
    ThumbnailLoader loader(cache);
    Gate gate;
    // The hook runs in the worker for each file and blocks at the gate, so the test can drop
    // pending work while a thumbnail is still being made.
    loader.setWorkerHook([&](const QString &) { gate.pass(); });
    QStringList delivered;
    QObject::connect(&loader, &ThumbnailLoader::thumbnailsReady, [&](const QList<Thumbnail> &thumbnails) {
        for (const Thumbnail &t : thumbnails)
            delivered.append(QFileInfo(t.file).fileName());
    });

    // One is being made when the page changes, one is made but not yet
    // handed over: neither reaches the new page.
    loader.request(picture(QStringLiteral("running.jpg"), FixtureJpeg(64, 64, 4)), true);
    ASSERT_TRUE(waitFor([&] { return gate.held() == 1; }));
    loader.dropPending();
    gate.open();
    ASSERT_TRUE(loader.waitForWorkers(10000));
    // The gate is open now, so made.jpg is finished but not yet delivered when dropPending runs.
    loader.request(picture(QStringLiteral("made.jpg"), FixtureJpeg(64, 64, 5)), true);
    ASSERT_TRUE(loader.waitForWorkers(10000));
    loader.dropPending();

    loader.request(picture(QStringLiteral("new.jpg"), FixtureJpeg(64, 64, 6)), true);
    // delivered collects every batch, so holding only new.jpg shows that neither earlier result
    // ever arrived.
    ASSERT_TRUE(waitFor([&] { return !delivered.isEmpty(); }));
    EXPECT_EQ(delivered, QStringList{QStringLiteral("new.jpg")});
}

} // namespace
