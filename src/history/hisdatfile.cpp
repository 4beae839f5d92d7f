/*
 * Parses his.dat as pairs of an icon line and a name line, and supplies the fallback used when
 * that parse fails: searches recovered from the store files of the mysearch folder, and a way to
 * move the bad file aside. readHisDat reports damage without stopping, so its caller can keep the
 * good pairs or rebuild with searchesFromStores and then keepFileAside.
 */
#include "history/hisdatfile.h"

#include "history/crlftextfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {
// A name another program could have written: valid UTF-8 without control
// characters.
bool isReadableName(const QByteArray &line)
{
    // Stateless, so each line is decoded on its own and invalid UTF-8 shows up in hasError.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = decode(line);
    if (decode.hasError())
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}
} // namespace

HisDatReading readHisDat(const QByteArray &text, int firstImage, int imageCount)
{
    HisDatReading reading;
    reading.blank = text.trimmed().isEmpty();
    if (reading.blank)
        return reading;
    const QList<QByteArray> lines = splitTextLines(text);
    // An odd count means the last icon line lost its name; the full pairs before it are still
    // read.
    reading.damaged = lines.size() % 2 != 0;
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        bool ok = false;
        const int image = lines[i].trimmed().toInt(&ok);
        // With firstImage 12 and imageCount 9, icons 12 to 20 pass and 21 fails; a bad pair marks
        // the file damaged but is skipped, so later pairs still count.
        if (!ok || image < firstImage || image >= firstImage + imageCount || !isReadableName(lines[i + 1])) {
            reading.damaged = true;
            continue;
        }
        reading.entries.append({QString::fromUtf8(lines[i + 1]), image});
    }
    return reading;
}

QList<HisDatEntry> searchesFromStores(const QString &mysearchFolder, const StoreImageReader &reader,
                                      const std::function<bool(const QString &name)> &skip)
{
    QList<HisDatEntry> found;
    if (!reader)
        return found;
    QFileInfoList files = QDir(mysearchFolder).entryInfoList({QStringLiteral("*.dat")}, QDir::Files);
    // his.dat lists the oldest search first.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime at = a.lastModified();
        const QDateTime bt = b.lastModified();
        // Equal modification times fall back to the file name, so the order does not depend on the
        // directory listing.
        return at != bt ? at < bt : a.fileName() < b.fileName();
    });
    for (const QFileInfo &file : files) {
        // Drops ".dat"; a file named just ".dat" gives an empty name and is skipped.
        const QString name = file.fileName().chopped(4);
        if (name.isEmpty() || skip(name))
            continue;
        if (const std::optional<int> image = reader(file.absoluteFilePath()))
            found.append({name, *image});
    }
    return found;
}

QString keepFileAside(const QString &path, const QDateTime &now)
{
    const QString base = path + QStringLiteral(".damaged-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    // Tries the base name, then base-2, base-3 and so on up to base-999.
    for (int n = 2; QFileInfo::exists(aside) && n < 1000; ++n)
        aside = base + QStringLiteral("-%1").arg(n);
    return QFile::rename(path, aside) ? aside : QString();
}
