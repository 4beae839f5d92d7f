/*
 * Keeps thumbnails in the shared cache as PNG files named by the md5 hex of the picture's file
 * URI, inside a folder for each flavor. Writing encodes the image to PNG in memory, inserts tEXt
 * chunks with the URI, the modification time and, optionally, the picture's size right after the
 * header chunk, then commits the file through QSaveFile into an owner-only folder. Reading scans
 * only the chunks before the pixels, compares the URI and time texts, and decodes the image only
 * when both match. The class holds nothing but its root folder.
 */
#include "ui/thumbnailcache.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <array>
#include <utility>

namespace {
// Qt's own PNG text handling takes "Thumb::URI" apart at its colons and
// compresses long values, so the plain tEXt chunks the standard asks for
// are written and read here.
const QByteArray kUriKey = "Thumb::URI";
const QByteArray kMTimeKey = "Thumb::MTime";
const QByteArray kWidthKey = "Thumb::Image::Width";
const QByteArray kHeightKey = "Thumb::Image::Height";
constexpr qsizetype kPngSignatureSize = 8;
// The header chunk as stored: 4-byte length, 4-byte type, 13-byte body and 4-byte CRC, 25 bytes in
// all, so with the 8-byte signature the text chunks go in at offset 33.
constexpr qsizetype kIhdrChunkSize = 4 + 4 + 13 + 4;

quint32 crc32Of(const QByteArray &bytes)
{
    // The table is built once, on the first call; each entry is the CRC of one byte value after
    // eight shift steps.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Starts from all ones and inverts at the end, as PNG's CRC does; callers pass the chunk type
    // and body together.
    quint32 c = 0xffffffffu;
    for (const char byte : bytes)
        c = table[(c ^ quint8(byte)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

void appendBigEndian(QByteArray &out, quint32 value)
{
    // Most significant byte first, as PNG stores lengths and CRCs: 300 becomes 00 00 01 2C.
    out.append(char(value >> 24)).append(char(value >> 16)).append(char(value >> 8)).append(char(value));
}

quint32 bigEndianAt(const QByteArray &bytes, qsizetype at)
{
    // No bounds check, so the caller must make sure four bytes exist from at.
    return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16 | quint32(quint8(bytes[at + 2])) << 8
        | quint32(quint8(bytes[at + 3]));
}

// The PNG with tEXt chunks put right after its header chunk; empty when it
// is no PNG.
QByteArray withTexts(const QByteArray &png, const QList<std::pair<QByteArray, QByteArray>> &texts)
{
    const qsizetype afterHeader = kPngSignatureSize + kIhdrChunkSize;
    // The first chunk's type sits at offset 12, after the signature and its length field.
    if (png.size() < afterHeader || png.mid(kPngSignatureSize + 4, 4) != "IHDR")
        return {};
    QByteArray chunks;
    for (const auto &[key, value] : texts) {
        // Key and value are split by one zero byte, and the length leaves out the 4-byte type: key
        // "Thumb::MTime" (12 bytes) with value "42" gives a body of 19 bytes and a length of 15.
        const QByteArray body = "tEXt" + key + '\0' + value;
        appendBigEndian(chunks, quint32(body.size() - 4));
        chunks.append(body);
        appendBigEndian(chunks, crc32Of(body));
    }
    return png.left(afterHeader) + chunks + png.mid(afterHeader);
}

// The tEXt chunks before the pixels of a PNG file.
QHash<QByteArray, QByteArray> readPngTexts(const QString &path)
{
    QHash<QByteArray, QByteArray> texts;
    QFile file(path);
    // A file that is missing or has no PNG signature gives an empty hash, which readFresh treats
    // as stale.
    if (!file.open(QIODevice::ReadOnly) || file.read(kPngSignatureSize) != "\x89PNG\r\n\x1a\n")
        return texts;
    // At most 64 chunks are looked at, and a chunk claiming more than 1 MiB ends the scan, so a
    // damaged file is never read far.
    for (int chunk = 0; chunk < 64; ++chunk) {
        const QByteArray head = file.read(8);
        if (head.size() < 8)
            break;
        const quint32 length = bigEndianAt(head, 0);
        const QByteArray type = head.mid(4, 4);
        if (type == "IDAT" || type == "IEND" || length > (1u << 20))
            break;
        if (type == "tEXt") {
            const QByteArray body = file.read(length);
            const qsizetype zero = body.indexOf('\0');
            // A body with an empty key or no separator is skipped.
            if (zero > 0)
                texts.insert(body.left(zero), body.mid(zero + 1));
            // Steps over the CRC without checking it.
            file.skip(4);
        } else if (!file.skip(qint64(length) + 4)) {
            break;
        }
    }
    return texts;
}

QString flavorFolder(ThumbnailCache::Flavor flavor)
{
    return flavor == ThumbnailCache::Flavor::Large ? QStringLiteral("large") : QStringLiteral("normal");
}

// The standard asks for folders only their owner may read: thumbnails
// show what the pictures show.
bool ensurePrivateFolder(const QString &path)
{
    QDir dir;
    if (!dir.mkpath(path))
        return false;
    // The result of the permission change is ignored; only a failed mkpath makes this fail.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}
} // namespace

QString ThumbnailCache::defaultRoot()
{
    // GenericCacheLocation follows XDG_CACHE_HOME and falls back to ~/.cache.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/thumbnails");
}

ThumbnailCache::ThumbnailCache(QString root)
    : m_root(std::move(root))
{ }

ThumbnailCache::Flavor ThumbnailCache::flavorFor(const QSize &shown)
{
    // A shown size of 200x100 has 200 > 128, so it is Large; 128x128 stays Normal.
    return qMax(shown.width(), shown.height()) > edgeOf(Flavor::Normal) ? Flavor::Large : Flavor::Normal;
}

QByteArray ThumbnailCache::uriOf(const QString &file)
{
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toEncoded();
}

QString ThumbnailCache::thumbnailPathOf(const QString &file, Flavor flavor) const
{
    // Hashes the same encoded URI bytes that are stored in the URI chunk, so the name and the
    // check agree.
    const QByteArray md5 = QCryptographicHash::hash(uriOf(file), QCryptographicHash::Md5).toHex();
    return m_root + QLatin1Char('/') + flavorFolder(flavor) + QLatin1Char('/') + QString::fromLatin1(md5)
        + QStringLiteral(".png");
}

QImage ThumbnailCache::readFresh(const QString &file, qint64 mtimeSeconds, Flavor flavor) const
{
    const QString kept = thumbnailPathOf(file, flavor);
    // The text chunks come before the pixels: a stale thumbnail is refused
    // without decoding it.
    const QHash<QByteArray, QByteArray> texts = readPngTexts(kept);
    // The time is compared as decimal text; a missing chunk reads as empty and fails the match.
    if (texts.value(kUriKey) != uriOf(file) || texts.value(kMTimeKey) != QByteArray::number(mtimeSeconds))
        return {};
    return QImage(kept, "png");
}

bool ThumbnailCache::write(const QString &file, qint64 mtimeSeconds, Flavor flavor, const QImage &thumbnail,
                           const QSize &pictureSize) const
{
    const QString target = thumbnailPathOf(file, flavor);
    if (!ensurePrivateFolder(QFileInfo(target).absolutePath()))
        return false;
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!thumbnail.save(&buffer, "png"))
            return false;
    }
    QList<std::pair<QByteArray, QByteArray>> texts = {{kUriKey, uriOf(file)},
                                                      {kMTimeKey, QByteArray::number(mtimeSeconds)}};
    if (pictureSize.isValid()) {
        texts.append({kWidthKey, QByteArray::number(pictureSize.width())});
        texts.append({kHeightKey, QByteArray::number(pictureSize.height())});
    }
    png = withTexts(png, texts);
    // Empty when the encoder's output does not begin with an IHDR chunk.
    if (png.isEmpty())
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write cancels and keeps any earlier thumbnail; only commit puts the finished file in
    // place.
    if (out.write(png) != png.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}
