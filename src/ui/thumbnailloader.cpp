#include "ui/thumbnailloader.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QRunnable>
#include <QThread>

namespace {
// Finished thumbnails handed to the GUI at once: turning one into a pixmap
// and repainting costs well under a millisecond.
constexpr int kBatch = 24;

int bitsOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return 8;
    case QImage::Format_Grayscale16:
        return 16;
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return 24;
    case QImage::Format_RGBX64:
        return 48;
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return 64;
    case QImage::Format_Invalid:
        return 0;
    default:
        return 32;
    }
}
} // namespace

QString thumbnailBottomText(const QSize &size, int bitsPerPixel)
{
    if (!size.isValid() || size.isEmpty())
        return QStringLiteral("0 x0 b");
    return QStringLiteral("%1x%2x%3b").arg(size.width()).arg(size.height()).arg(bitsPerPixel);
}

Thumbnail makeThumbnail(const ThumbnailCache &cache, const QString &file, ThumbnailCache::Flavor flavor, bool keepNow)
{
    Thumbnail made;
    made.file = file;
    made.bottomText = thumbnailBottomText({}, 0);
    const QFileInfo info(file);
    if (!info.isFile())
        return made;
    QImageReader reader(file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid())
        return made;
    // A GIF is a picture of a palette, whatever Qt decodes it to.
    int bits = reader.format() == "gif" ? 8 : bitsOf(reader.imageFormat());

    const qint64 mtime = info.lastModified().toSecsSinceEpoch();
    QImage image = cache.readFresh(file, mtime, flavor);
    if (image.isNull()) {
        const int edge = ThumbnailCache::edgeOf(flavor);
        if (size.width() > edge || size.height() > edge) {
            reader.setScaledSize(size.scaled(edge, edge, Qt::KeepAspectRatio));
            // JPEG: the fast DCT at a reduced scale; the result is at most
            // a quarter of a megapixel and is smoothed when shown.
            reader.setQuality(49);
        }
        image = reader.read();
        if (image.isNull())
            return made;
        if (bits == 0)
            bits = bitsOf(image.format());
        // A cache that cannot be written costs speed, not the thumbnail.
        if (keepNow) {
            cache.write(file, mtime, flavor, image, size);
        } else {
            made.uncached = image;
            made.mtimeSeconds = mtime;
            made.pictureSize = size;
        }
    }
    made.image = image;
    made.bottomText = thumbnailBottomText(size, bits);
    made.recognised = true;
    return made;
}

ThumbnailLoader::ThumbnailLoader(ThumbnailCache cache, QObject *parent)
    : QObject(parent)
    , m_cache(std::move(cache))
{
    // The workers run at a lower priority than the window, so they take
    // what processor time it leaves.
    m_pool.setMaxThreadCount(qMax(2, QThread::idealThreadCount()));
    m_pool.setThreadPriority(QThread::LowPriority);
}

ThumbnailLoader::~ThumbnailLoader()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void ThumbnailLoader::request(const QString &file, bool urgent)
{
    if (m_asked.contains(file))
        return;
    m_asked.insert(file, true);
    const quint64 generation = m_generation;
    const ThumbnailCache::Flavor flavor = m_flavor;
    const QSize shown = m_shownSize;
    m_pool.start(QRunnable::create([this, file, generation, flavor, shown] {
                     if (m_workerHook)
                         m_workerHook(file);
                     Thumbnail made = makeThumbnail(m_cache, file, flavor, false);
                     // Kept after every thumbnail asked for is made: the
                     // cache is for next time.
                     if (!made.uncached.isNull()) {
                         m_pool.start(QRunnable::create([this, file, flavor, kept = made.uncached,
                                                         mtime = made.mtimeSeconds, size = made.pictureSize] {
                                          m_cache.write(file, mtime, flavor, kept, size);
                                      }),
                                      -1);
                         made.uncached = QImage();
                     }
                     if (!made.image.isNull() && shown.isValid()
                         && (made.image.width() > shown.width() || made.image.height() > shown.height()))
                         made.image = made.image.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                     finished(generation, std::move(made));
                 }),
                 urgent ? 1 : 0);
}

void ThumbnailLoader::dropPending()
{
    ++m_generation;
    m_asked.clear();
    m_pool.clear();
    QMutexLocker lock(&m_doneMutex);
    m_done.clear();
}

void ThumbnailLoader::finished(quint64 generation, Thumbnail thumbnail)
{
    QMutexLocker lock(&m_doneMutex);
    m_done.append({generation, std::move(thumbnail)});
    if (m_deliveryPosted)
        return;
    m_deliveryPosted = true;
    QMetaObject::invokeMethod(this, &ThumbnailLoader::deliver, Qt::QueuedConnection);
}

void ThumbnailLoader::deliver()
{
    QList<Thumbnail> batch;
    bool more = false;
    {
        QMutexLocker lock(&m_doneMutex);
        while (!m_done.isEmpty() && batch.size() < kBatch) {
            Done done = m_done.takeFirst();
            if (done.generation == m_generation)
                batch.append(std::move(done.thumbnail));
        }
        more = !m_done.isEmpty();
        m_deliveryPosted = more;
    }
    // The rest waits for the next turn of the event loop, after whatever
    // the user did meanwhile.
    if (more)
        QMetaObject::invokeMethod(this, &ThumbnailLoader::deliver, Qt::QueuedConnection);
    if (!batch.isEmpty())
        Q_EMIT thumbnailsReady(batch);
}
