/*
 * Uses a fixed subfolder of Qt's writable Pictures location, and returns fallback when that
 * location is empty or relative.
 */
#include "settings/defaultpicturesfolder.h"

#include <QDir>
#include <QStandardPaths>

QString defaultPicturesFolder(const QString &fallback)
{
    const QString desktopPictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (desktopPictures.isEmpty() || !QDir::isAbsolutePath(desktopPictures))
        return fallback;
    return QDir::cleanPath(desktopPictures) + QStringLiteral("/Lumora");
}
