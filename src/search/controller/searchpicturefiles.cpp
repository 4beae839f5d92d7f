#include "search/controller/searchpicturefiles.h"

#include "pictures/picturesroot.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

SearchPictureFiles SearchPictureFiles::sort(const QStringList &listed, const QString &picturesRoot)
{
    SearchPictureFiles files;
    QSet<QString> seen;
    for (const QString &file : listed) {
        const QString path = QDir::cleanPath(file);
        // A record whose file is gone costs the user nothing: it is neither
        // counted in the question nor reported as kept.
        if (seen.contains(path) || !QFileInfo(path).isFile())
            continue;
        seen.insert(path);
        (isBelowPicturesRoot(picturesRoot, path) ? files.removable : files.refused).append(path);
    }
    return files;
}

QString SearchPictureFiles::folder() const
{
    if (removable.isEmpty())
        return QString();
    QStringList common = QFileInfo(removable.first()).absolutePath().split(u'/');
    for (const QString &file : removable) {
        const QStringList parts = QFileInfo(file).absolutePath().split(u'/');
        qsizetype same = 0;
        while (same < common.size() && same < parts.size() && common[same] == parts[same])
            ++same;
        common.resize(same);
    }
    const QString joined = common.join(u'/');
    return joined.isEmpty() ? QStringLiteral("/") : joined;
}

QString pictureCountText(qsizetype count)
{
    // Always English digits and separators: the rest of the text is English.
    const QString number = QLocale(QLocale::English).toString(qlonglong(count));
    return count == 1 ? number + QStringLiteral(" picture") : number + QStringLiteral(" pictures");
}
