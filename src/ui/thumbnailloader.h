#pragma once

#include "ui/thumbnailcache.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <functional>

// A thumbnail made from a picture file, with the text shown under it.
struct Thumbnail
{
    QString file;
    QImage image; // null for a missing or unreadable file
    QString bottomText; // "640x480x24b", or "0 x0 b"
    bool recognised = false;
    // Made anew and not yet kept: what the cache is to get.
    QImage uncached;
    qint64 mtimeSeconds = 0;
    QSize pictureSize;
};

// Reads the size and depth from the file's header and takes the thumbnail
// from the cache when it is fresh; otherwise decodes the picture scaled
// (JPEG at a reduced DCT scale) and keeps it in the cache. Any thread.
// With keepNow off, a thumbnail made anew is left in `uncached` for the
// caller to keep later.
Thumbnail makeThumbnail(const ThumbnailCache &cache, const QString &file, ThumbnailCache::Flavor flavor,
                        bool keepNow = true);

// "widthxheightxbitsb" of a header, or "0 x0 b" for none.
QString thumbnailBottomText(const QSize &size, int bitsPerPixel);

// Makes thumbnails on a pool of worker threads and hands the finished ones
// to the GUI thread in small batches, so a page of hundreds never holds the
// event loop for long. Work asked for a page that is no longer shown is
// dropped: dropPending() forgets what waits, and what was running then
// comes back to nobody.
class ThumbnailLoader : public QObject
{
    Q_OBJECT

public:
    explicit ThumbnailLoader(ThumbnailCache cache, QObject *parent = nullptr);
    ~ThumbnailLoader() override;

    // The size the thumbnails are shown at: the cache's flavor that holds
    // it, and the workers scale down to it.
    void setShownSize(const QSize &size)
    {
        m_shownSize = size;
        m_flavor = ThumbnailCache::flavorFor(size);
    }
    // Asks for a file's thumbnail once; urgent ones (on screen) go first.
    void request(const QString &file, bool urgent);
    bool requested(const QString &file) const { return m_asked.contains(file); }
    void dropPending();
    // Blocks until the workers are idle (tests, benchmarks, closing).
    bool waitForWorkers(int timeoutMs) { return m_pool.waitForDone(timeoutMs); }

    // Tests hold the workers here, before they read a file.
    void setWorkerHook(std::function<void(const QString &file)> hook) { m_workerHook = std::move(hook); }

Q_SIGNALS:
    void thumbnailsReady(const QList<Thumbnail> &thumbnails);

private:
    struct Done
    {
        quint64 generation;
        Thumbnail thumbnail;
    };
    void finished(quint64 generation, Thumbnail thumbnail);
    void deliver();

    const ThumbnailCache m_cache;
    ThumbnailCache::Flavor m_flavor = ThumbnailCache::Flavor::Normal;
    QSize m_shownSize{100, 100};
    std::function<void(const QString &)> m_workerHook;
    quint64 m_generation = 0; // GUI thread
    QHash<QString, bool> m_asked; // GUI thread

    QMutex m_doneMutex;
    QList<Done> m_done;
    bool m_deliveryPosted = false;

    QThreadPool m_pool; // last: its workers use the members above
};
