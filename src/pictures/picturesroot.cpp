#include "pictures/picturesroot.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// 0: outside, 1: the root itself, 2: below it.
int placeOf(const QString &root, const QString &path)
{
    if (root.trimmed().isEmpty() || path.trimmed().isEmpty())
        return 0;
    const QString cleanRoot = cleanAbsolute(root);
    const QString cleanPath = cleanAbsolute(path);
    if (cleanPath == cleanRoot)
        return 1;
    const QString prefix = cleanRoot.endsWith(u'/') ? cleanRoot : cleanRoot + u'/';
    return cleanPath.startsWith(prefix) ? 2 : 0;
}
} // namespace

bool isInsidePicturesRoot(const QString &root, const QString &path)
{
    return placeOf(root, path) != 0;
}

bool isBelowPicturesRoot(const QString &root, const QString &path)
{
    return placeOf(root, path) == 2;
}
