/*
 * Formats byte counts, and lists the free space of each distinct disk that a set of folders is on,
 * joined with commas.
 */
#include "platform/freespace.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

QString byteSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    if (bytes < qint64(1024) * 1024 * 1024)
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(double(bytes) / (1024 * 1024 * 1024), 0, 'f', 1);
}

QString freeSpaceNote(const QStringList &folders)
{
    QStringList notes;
    QSet<QByteArray> disks;
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        // A folder not made yet is on its nearest existing parent's disk.
        QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
        // Climbs one parent at a time, for example from /a/b/new to /a/b, and stops at the root.
        while (!QFileInfo::exists(existing) && existing != QDir::rootPath())
            existing = QFileInfo(existing).absolutePath();
        const QStorageInfo disk(existing);
        if (!disk.isValid())
            continue;
        // Two folders on the same device and mount root give a single note, which names the first
        // of them in the list.
        const QByteArray key = disk.device() + '\n' + disk.rootPath().toUtf8();
        if (disks.contains(key))
            continue;
        disks.insert(key);
        notes << QStringLiteral("%1 free on the disk of %2").arg(byteSizeText(disk.bytesAvailable()), folder);
    }
    return notes.join(QStringLiteral(", "));
}
