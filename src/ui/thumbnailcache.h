#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The desktop's shared thumbnail cache: "normal" (128 pixels) and "large"
// (256 pixels) folders under $XDG_CACHE_HOME/thumbnails, a PNG per picture
// named after the md5 of the picture's file:// address, carrying that
// address and the picture's modification time, so file managers and this
// program reuse each other's work. Safe to use from several threads at once:
// it holds nothing but its folder.
class ThumbnailCache
{
public:
    enum class Flavor
    {
        Normal,
        Large
    };

    // The folder under the user's cache folder, where the desktop keeps them.
    static QString defaultRoot();
    explicit ThumbnailCache(QString root = defaultRoot());

    QString root() const { return m_root; }
    static int edgeOf(Flavor flavor) { return flavor == Flavor::Large ? 256 : 128; }
    // The smallest flavor that holds a thumbnail of the size shown.
    static Flavor flavorFor(const QSize &shown);

    // "file:///..." with the path made absolute and percent-encoded.
    static QByteArray uriOf(const QString &file);
    QString thumbnailPathOf(const QString &file, Flavor flavor) const;

    // The kept thumbnail of a picture, or a null image when there is none
    // or it was made from an older (or newer) state of the file.
    QImage readFresh(const QString &file, qint64 mtimeSeconds, Flavor flavor) const;
    // Writes it whole or not at all (another reader never sees half a
    // file); false when the folder cannot be written.
    bool write(const QString &file, qint64 mtimeSeconds, Flavor flavor, const QImage &thumbnail,
               const QSize &pictureSize) const;

private:
    QString m_root;
};
