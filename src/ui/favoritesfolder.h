#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The favourites: shortcut files (".url") in a tree of folders under the
// workspace's "Favorites" folder. The tree is the file system itself; every
// path handed in is checked to lie inside the favourites folder, so no name
// or path can reach outside it, and the favourites folder itself is never
// moved or deleted.
class FavoritesFolder
{
public:
    static inline const QString kShortcutSuffix = QStringLiteral(".url");
    static inline const QString kBadNameMessage =
        QStringLiteral("A name cannot contain the characters \\ / : * \" < > |.");

    explicit FavoritesFolder(const QString &rootPath);

    const QString &rootPath() const { return m_root; }
    bool isRoot(const QString &folder) const;
    // The path lies in the favourites folder or is the folder itself.
    bool contains(const QString &path) const;

    // The folders inside a folder, by name; hidden ones left out.
    QStringList subfolderNames(const QString &folder) const;
    // The display names of the favourites in a folder (file names less ".url").
    QStringList favoriteNames(const QString &folder) const;
    static QString favoriteFile(const QString &folder, const QString &displayName);

    // A new folder's name may not hold any of \ / : * ? " < > | and may not
    // be empty, "." or "..".
    static bool isValidFolderName(const QString &name);
    // A favourite's name with each of those nine characters made "-".
    static QString cleanFavoriteName(const QString &name);

    // Creates a folder inside one of the tree; false when the name is not
    // valid, the folder lies outside, or the system refused.
    bool createFolder(const QString &parent, const QString &name) const;
    // Writes the favourite named (after cleaning) into a folder of the tree,
    // replacing one of the same name; the file's path, empty on failure.
    QString addFavorite(const QString &folder, const QString &name, const QByteArray &address) const;
    // Deletes a favourite file or a folder with everything in it; never the
    // favourites folder. False when nothing was deleted.
    bool deleteFavorite(const QString &file) const;
    bool deleteFolder(const QString &folder) const;

    enum class FolderMove
    {
        Allowed,
        SamePath, // the destination is the folder itself
        IntoItself, // the destination lies inside the folder
        AlreadyThere, // the destination is the folder's parent
    };
    // Folders compare by whole path components: "A" may go into its
    // sibling "AB", not into "A/B".
    static FolderMove checkFolderMove(const QString &source, const QString &destination);
    // Moves a folder into another, creating the destination when missing.
    // False when the move is not allowed or the system refused (a folder of
    // the same name already there, say).
    bool moveFolder(const QString &source, const QString &destination) const;

    enum class FavoriteMove
    {
        Moved,
        ToItself,
        Failed
    };
    FavoriteMove moveFavorite(const QString &file, const QString &destinationFolder) const;

private:
    bool isInside(const QString &path) const { return contains(path) && !isRoot(path); }

    QString m_root;
};
