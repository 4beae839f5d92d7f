#include "pictures/picturesroot.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// 0: outside, 1: the root itself, 2: below it.
int placeOfUncached(const QString &root, const QString &path)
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

// The intake asks once per picture, nearly always about the same folder:
// the last answer of each thread is kept. Only absolute paths, whose answer
// no working folder changes.
int placeOf(const QString &root, const QString &path)
{
    struct Last
    {
        QString root;
        QString path;
        int place = 0;
    };
    static thread_local Last last;
    const bool absolute = root.startsWith(u'/') && path.startsWith(u'/');
    if (absolute && root == last.root && path == last.path)
        return last.place;
    const int place = placeOfUncached(root, path);
    if (absolute)
        last = Last{root, path, place};
    return place;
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
