#pragma once

#include "ui/thumbnailloader.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QString>

// The thumbnails of the page shown, as pixmaps, with the loader that makes
// them. A new page empties it and drops the work asked for the old one.
class ThumbnailShelf : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        QPixmap pixmap; // null: a placeholder
        QString bottomText;
    };

    explicit ThumbnailShelf(ThumbnailCache cache, QObject *parent = nullptr);

    const Entry *find(const QString &file) const;
    // Asks for the thumbnail unless it is there or on its way.
    void want(const QString &file, bool urgent);
    void newPage();
    void setThumbnailSize(const QSize &size) { m_loader.setShownSize(size); }
    ThumbnailLoader &loader() { return m_loader; }
    int size() const { return int(m_entries.size()); }

Q_SIGNALS:
    // Some thumbnails arrived: the grid repaints.
    void arrived();

private:
    ThumbnailLoader m_loader;
    QHash<QString, Entry> m_entries;
};
