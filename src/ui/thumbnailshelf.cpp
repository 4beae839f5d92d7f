/*
 * Holds the shown page's thumbnails as pixmaps keyed by file, filled from the loader's batches;
 * want asks the loader only for files with no entry yet.
 */
#include "ui/thumbnailshelf.h"

ThumbnailShelf::ThumbnailShelf(ThumbnailCache cache, QObject *parent)
    : QObject(parent)
    , m_loader(std::move(cache))
{
    connect(&m_loader, &ThumbnailLoader::thumbnailsReady, this, [this](const QList<Thumbnail> &thumbnails) {
        for (const Thumbnail &thumbnail : thumbnails)
            m_entries.insert(thumbnail.file,
                             Entry{thumbnail.image.isNull() ? QPixmap() : QPixmap::fromImage(thumbnail.image),
                                   thumbnail.bottomText});
        Q_EMIT arrived();
    });
}

const ThumbnailShelf::Entry *ThumbnailShelf::find(const QString &file) const
{
    const auto it = m_entries.constFind(file);
    return it == m_entries.constEnd() ? nullptr : &it.value();
}

void ThumbnailShelf::want(const QString &file, bool urgent)
{
    if (!m_entries.contains(file))
        m_loader.request(file, urgent);
}

void ThumbnailShelf::newPage()
{
    // Dropping first moves the loader's generation on, so batches made for the old page are
    // discarded instead of refilling the emptied entries.
    m_loader.dropPending();
    m_entries.clear();
}
