/*
 * Keeps favourites work inside one root folder on disk, checking each path against the root before
 * listing, creating, moving or deleting anything. Paths are brought to forward slashes with
 * redundant parts removed before they are compared. contains checks both the written path and its
 * resolved place. Characters barred in file names are refused in folder names and replaced in
 * favourite names.
 */
#include "ui/favoritesfolder.h"

#include "ui/internetshortcut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Refused in folder names; replaced by '-' in favourite names.
const QString kForbiddenChars = QStringLiteral("\"*/:<>?\\|");

QString normalPath(const QString &path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// Whether path is base or lies below it, comparing whole components.
bool isAtOrBelow(const QString &path, const QString &base)
{
    const QString p = normalPath(path);
    const QString b = normalPath(base);
    if (p == b)
        return true;
    // The trailing slash stops "/fav/Newsletter" from counting as below "/fav/News", because the
    // prefix is "/fav/News/".
    const QString prefix = b.endsWith(QLatin1Char('/')) ? b : b + QLatin1Char('/');
    return p.startsWith(prefix);
}

QStringList entryNames(const QString &folder, QDir::Filters filters, const QStringList &patterns = {})
{
    QDir dir(folder);
    dir.setNameFilters(patterns);
    // Sorted by name, case-insensitive and locale-aware, without "." and "..".
    return dir.entryList(filters | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
}
} // namespace

FavoritesFolder::FavoritesFolder(const QString &rootPath)
    : m_root(normalPath(rootPath))
{ }

bool FavoritesFolder::isRoot(const QString &folder) const
{
    return normalPath(folder) == m_root;
}

bool FavoritesFolder::contains(const QString &path) const
{
    // Links inside the tree are not followed out of it: a path counts only
    // when both its spelling and its resolved place are inside.
    if (!isAtOrBelow(path, m_root))
        return false;
    const QString resolvedRoot = QFileInfo(m_root).canonicalFilePath();
    const QFileInfo info(path);
    const QString resolved =
        info.exists() ? info.canonicalFilePath() : QFileInfo(info.absolutePath()).canonicalFilePath();
    // A path that does not exist yet is judged by its parent's resolved place. If the root or the
    // path cannot be resolved at all, the written-path check above decides alone.
    return resolvedRoot.isEmpty() || resolved.isEmpty() || isAtOrBelow(resolved, resolvedRoot);
}

QStringList FavoritesFolder::subfolderNames(const QString &folder) const
{
    if (!contains(folder))
        return {};
    return entryNames(folder, QDir::Dirs);
}

QStringList FavoritesFolder::favoriteNames(const QString &folder) const
{
    if (!contains(folder))
        return {};
    QStringList names;
    // Hidden files are listed too, and the suffix is cut by its length, so "Site" plus the suffix
    // becomes "Site".
    for (const QString &file : entryNames(folder, QDir::Files | QDir::Hidden, {QLatin1Char('*') + kShortcutSuffix}))
        names.append(file.chopped(kShortcutSuffix.size()));
    return names;
}

QString FavoritesFolder::favoriteFile(const QString &folder, const QString &displayName)
{
    return normalPath(folder) + QLatin1Char('/') + displayName + kShortcutSuffix;
}

bool FavoritesFolder::isValidFolderName(const QString &name)
{
    // Blank names, whitespace-only names, "." and ".." are refused, since they would name the
    // folder itself or its parent.
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (kForbiddenChars.contains(c))
            return false;
    }
    return true;
}

QString FavoritesFolder::cleanFavoriteName(const QString &name)
{
    QString cleaned = name;
    for (QChar &c : cleaned) {
        if (kForbiddenChars.contains(c))
            c = QLatin1Char('-');
    }
    return cleaned;
}

bool FavoritesFolder::createFolder(const QString &parent, const QString &name) const
{
    if (!isValidFolderName(name) || !contains(parent))
        return false;
    return QDir(parent).mkdir(name);
}

QString FavoritesFolder::addFavorite(const QString &folder, const QString &name, const QByteArray &address) const
{
    const QString cleaned = cleanFavoriteName(name);
    if (cleaned.trimmed().isEmpty() || !contains(folder))
        return {};
    const QString file = favoriteFile(folder, cleaned);
    return writeInternetShortcut(file, address) ? file : QString();
}

bool FavoritesFolder::deleteFavorite(const QString &file) const
{
    return isInside(file) && QFile::remove(file);
}

bool FavoritesFolder::deleteFolder(const QString &folder) const
{
    if (!isInside(folder))
        return false;
    // A link to a folder is removed as a link; what it points to stays.
    const QFileInfo info(folder);
    if (info.isSymLink())
        return QFile::remove(folder);
    return info.isDir() && QDir(folder).removeRecursively();
}

FavoritesFolder::FolderMove FavoritesFolder::checkFolderMove(const QString &source, const QString &destination)
{
    // The checks run in this order. With source "/fav/A", destination "/fav/A/B" gives IntoItself,
    // and destination "/fav" gives AlreadyThere because the parent of "/fav/A" is "/fav".
    const QString from = normalPath(source);
    const QString to = normalPath(destination);
    if (from == to)
        return FolderMove::SamePath;
    if (isAtOrBelow(to, from))
        return FolderMove::IntoItself;
    if (QFileInfo(from).path() == to)
        return FolderMove::AlreadyThere;
    return FolderMove::Allowed;
}

bool FavoritesFolder::moveFolder(const QString &source, const QString &destination) const
{
    if (checkFolderMove(source, destination) != FolderMove::Allowed || !isInside(source) || !contains(destination))
        return false;
    // The destination and its parents are made if missing. An existing entry of the same name is
    // never replaced.
    if (!QDir().mkpath(destination))
        return false;
    const QString target = normalPath(destination) + QLatin1Char('/') + QFileInfo(normalPath(source)).fileName();
    if (QFileInfo::exists(target))
        return false;
    return QDir().rename(source, target);
}

FavoritesFolder::FavoriteMove FavoritesFolder::moveFavorite(const QString &file, const QString &destinationFolder) const
{
    const QString target = normalPath(destinationFolder) + QLatin1Char('/') + QFileInfo(file).fileName();
    // A drop on the favourite's own folder gives ToItself, so the caller can tell it apart from a
    // failure.
    if (target == normalPath(file))
        return FavoriteMove::ToItself;
    if (!isInside(file) || !contains(destinationFolder) || QFileInfo::exists(target))
        return FavoriteMove::Failed;
    return QFile::rename(file, target) ? FavoriteMove::Moved : FavoriteMove::Failed;
}
