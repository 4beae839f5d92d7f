/*
 * Tests the favourites folder model and the internet shortcut files directly, without dialogs. It
 * covers writing and reading .url bytes, the name rules, listing, adding, checking and performing
 * folder moves, deleting, and moving favourites. FavoritesTree places a secrets folder beside the
 * Favorites root, and many cases check that no operation reads, writes, moves or deletes outside
 * the root.
 */
#include "ui/favoritesfolder.h"
#include "ui/internetshortcut.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
// Favorites/ with A/, AB/, A/B/, a favourite in A and, beside the tree, a
// folder of secrets the favourites must never reach.
struct FavoritesTree
{
    // Declaration order matters: root depends on the sandbox and favorites on root.
    Sandbox sandbox;
    QString root = sandbox.path() + QStringLiteral("/Favorites");
    FavoritesFolder favorites{root};

    FavoritesTree()
    {
        QDir().mkpath(root + QStringLiteral("/A/B"));
        QDir().mkpath(root + QStringLiteral("/AB"));
        QDir().mkpath(sandbox.path() + QStringLiteral("/secrets"));
        // site.url is written as raw bytes, so the tree does not depend on writeInternetShortcut.
        sandbox.writeFile(QStringLiteral("Favorites/A/site.url"), "[InternetShortcut]\r\nURL=http://a/\r\n");
    }
    QString at(const QString &relative) const { return root + QLatin1Char('/') + relative; }
};
} // namespace

TEST(InternetShortcut, isWrittenByteForByteAndReadBack)
{
    Sandbox sandbox;
    const QString file = sandbox.path() + QStringLiteral("/x.url");
    ASSERT_TRUE(writeInternetShortcut(file, "http://example.test/a?b=1"));
    EXPECT_EQ(sandbox.readFile(QStringLiteral("x.url")),
              QByteArray("[InternetShortcut]\r\nURL=http://example.test/a?b=1\r\n"));
    EXPECT_EQ(readInternetShortcut(file), QByteArray("http://example.test/a?b=1"));

    // An address with line breaks in it cannot add lines to the file.
    ASSERT_TRUE(writeInternetShortcut(file, "http://h/\r\nURL=http://evil/"));
    EXPECT_EQ(sandbox.readFile(QStringLiteral("x.url")),
              QByteArray("[InternetShortcut]\r\nURL=http://h/URL=http://evil/\r\n"));
}

TEST(InternetShortcut, theFirstUrlLineGivesTheAddress)
{
    Sandbox sandbox;
    const struct
    {
        QByteArray text;
        QByteArray address;
    } cases[] = {
        {"[DEFAULT]\r\nBASEURL=http://base/\r\n[InternetShortcut]\r\nURL=http://real/\r\n", "http://real/"},
        {"[InternetShortcut]\nURL=http://lf-only/\nURL=http://second/\n", "http://lf-only/"},
        {"[InternetShortcut]\r\nurl=http://lower/\r\n", ""},
        {"[InternetShortcut]\r\nIconIndex=0\r\n", ""},
        {"URL=", ""},
    };
    for (const auto &c : cases) {
        const QString file = sandbox.writeFile(QStringLiteral("f.url"), c.text);
        EXPECT_EQ(readInternetShortcut(file), c.address) << c.text.constData();
    }
    // A missing file gives an empty address.
    EXPECT_EQ(readInternetShortcut(sandbox.path() + QStringLiteral("/missing.url")), QByteArray());
}

TEST(FavoritesFolder, namesFollowTheNameRules)
{
    // Refused names are those holding a forbidden character, empty or blank names, and "." or
    // "..". "..." and "v1.2" are allowed.
    for (const char *bad : {"a\"b", "a*b", "a/b", "a:b", "a<b", "a>b", "a?b", "a\\b", "a|b", "", " ", ".", ".."})
        EXPECT_FALSE(FavoritesFolder::isValidFolderName(QString::fromUtf8(bad))) << bad;
    for (const char *good : {"News", "v1.2", "...", "a b"})
        EXPECT_TRUE(FavoritesFolder::isValidFolderName(QString::fromUtf8(good))) << good;

    // Each forbidden character becomes '-' while dots stay, so "../../etc/passwd" becomes
    // "..-..-etc-passwd", one name with no separators.
    EXPECT_EQ(FavoritesFolder::cleanFavoriteName(QStringLiteral("Why: not? <now>")), QStringLiteral("Why- not- -now-"));
    EXPECT_EQ(FavoritesFolder::cleanFavoriteName(QStringLiteral("../../etc/passwd")),
              QStringLiteral("..-..-etc-passwd"));
}

TEST(FavoritesFolder, listsFoldersAndFavoritesOfAFolder)
{
    FavoritesTree t;
    t.sandbox.writeFile(QStringLiteral("Favorites/README"), "a file without extension is no folder");
    QDir().mkpath(t.at(QStringLiteral("v1.2")));
    t.sandbox.writeFile(QStringLiteral("Favorites/zoo.url"), "");
    t.sandbox.writeFile(QStringLiteral("Favorites/Alpha.url"), "");
    t.sandbox.writeFile(QStringLiteral("Favorites/notes.txt"), "");

    // README has no extension and is still not a folder. v1.2 is a folder despite its dot.
    EXPECT_EQ(t.favorites.subfolderNames(t.root), (QStringList{"A", "AB", "v1.2"}));
    // Only .url files are listed, with the extension dropped; notes.txt is left out.
    EXPECT_EQ(t.favorites.favoriteNames(t.root), (QStringList{"Alpha", "zoo"}));
    EXPECT_EQ(t.favorites.favoriteNames(t.at("A")), QStringList{"site"});
    // Nothing outside the tree is listed.
    EXPECT_TRUE(t.favorites.subfolderNames(t.root + QStringLiteral("/..")).isEmpty());
}

TEST(FavoritesFolder, addingReplacesAFavoriteOfTheSameCleanedName)
{
    FavoritesTree t;
    const QString file = t.favorites.addFavorite(t.at("A"), QStringLiteral("site"), "http://new/");
    EXPECT_EQ(file, t.at("A/site.url"));
    EXPECT_EQ(readInternetShortcut(file), QByteArray("http://new/"));

    // "a:b?" is cleaned to "a-b-", and the returned path names the written file.
    EXPECT_EQ(t.favorites.addFavorite(t.root, QStringLiteral("a:b?"), "http://c/"), t.at("a-b-.url"));
    // A target folder outside the root gives an empty path and writes no file.
    EXPECT_TRUE(
        t.favorites.addFavorite(t.sandbox.path() + QStringLiteral("/secrets"), QStringLiteral("x"), "u").isEmpty());
    EXPECT_FALSE(QFile::exists(t.sandbox.path() + QStringLiteral("/secrets/x.url")));
}

TEST(FavoritesFolder, folderMovesCompareWholePathComponents)
{
    using Move = FavoritesFolder::FolderMove;
    // Paths are compared by whole components: /A to /AB is allowed although "/AB" starts with
    // "/A". A trailing slash on the source still counts as SamePath. An empty destination means
    // the root.
    const QString r = QStringLiteral("/w/Favorites");
    const struct
    {
        const char *source;
        const char *destination;
        Move expected;
    } cases[] = {
        {"/A", "/AB", Move::Allowed}, // a sibling whose name starts the same
        {"/A", "/A/B", Move::IntoItself}, // its own sub-folder
        {"/A", "/A/B/C", Move::IntoItself}, {"/A", "/A", Move::SamePath},
        {"/A/", "/A", Move::SamePath},      {"/A/B", "/A", Move::AlreadyThere}, // its parent
        {"/A", "", Move::AlreadyThere}, // the favourites folder it is in
        {"/A/B", "", Move::Allowed}, // up two levels
        {"/AB", "/A", Move::Allowed},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            FavoritesFolder::checkFolderMove(r + QString::fromUtf8(c.source), r + QString::fromUtf8(c.destination)),
            c.expected)
            << c.source << " -> " << c.destination;
}

TEST(FavoritesFolder, movesFoldersOnlyWithinTheTree)
{
    FavoritesTree t;
    // The whole folder moves, including its subfolder and favourite.
    ASSERT_TRUE(t.favorites.moveFolder(t.at("A"), t.at("AB")));
    EXPECT_TRUE(QFile::exists(t.at("AB/A/B")));
    EXPECT_TRUE(QFile::exists(t.at("AB/A/site.url")));
    EXPECT_FALSE(QFile::exists(t.at("A")));

    // Into a missing folder, which is made.
    ASSERT_TRUE(t.favorites.moveFolder(t.at("AB/A/B"), t.at("New/Deep")));
    EXPECT_TRUE(QFileInfo(t.at("New/Deep/B")).isDir());

    // Refused: into itself, over a folder of the same name, out of the tree,
    // the favourites folder itself.
    EXPECT_FALSE(t.favorites.moveFolder(t.at("AB"), t.at("AB/A")));
    QDir().mkpath(t.at("Other/A"));
    // Other already holds an A, so the move is refused and the source keeps its favourite.
    EXPECT_FALSE(t.favorites.moveFolder(t.at("AB/A"), t.at("Other")));
    EXPECT_TRUE(QFile::exists(t.at("AB/A/site.url")));
    EXPECT_FALSE(t.favorites.moveFolder(t.at("AB"), t.sandbox.path() + QStringLiteral("/secrets")));
    EXPECT_FALSE(t.favorites.moveFolder(t.at("AB"), t.at("../secrets")));
    EXPECT_FALSE(t.favorites.moveFolder(t.root, t.at("AB")));
    EXPECT_TRUE(QFileInfo(t.at("AB")).isDir());
}

TEST(FavoritesFolder, deletesNothingOutsideTheTreeNorTheTreeItself)
{
    FavoritesTree t;
    t.sandbox.writeFile(QStringLiteral("secrets/key"), "k");
    // A link inside the tree to a folder outside it.
    ASSERT_TRUE(QFile::link(t.sandbox.path() + QStringLiteral("/secrets"), t.at("escape")));

    EXPECT_FALSE(t.favorites.deleteFolder(t.root));
    EXPECT_FALSE(t.favorites.deleteFolder(t.at("..")));
    EXPECT_FALSE(t.favorites.deleteFolder(t.at("A/../../secrets")));
    EXPECT_FALSE(t.favorites.deleteFavorite(t.at("escape/key")));
    EXPECT_FALSE(t.favorites.createFolder(t.at("escape"), QStringLiteral("x")));
    t.favorites.deleteFolder(t.at("escape"));
    EXPECT_TRUE(QFile::exists(t.sandbox.path() + QStringLiteral("/secrets/key")));
    EXPECT_TRUE(QFileInfo(t.root).isDir());

    EXPECT_TRUE(t.favorites.deleteFolder(t.at("A")));
    EXPECT_FALSE(QFile::exists(t.at("A")));
    EXPECT_TRUE(QFile::exists(t.at("AB")));
}

TEST(FavoritesFolder, movesAFavoriteToAnotherFolderButNotOntoItself)
{
    using Move = FavoritesFolder::FavoriteMove;
    FavoritesTree t;
    EXPECT_EQ(t.favorites.moveFavorite(t.at("A/site.url"), t.at("A")), Move::ToItself);
    EXPECT_EQ(t.favorites.moveFavorite(t.at("A/site.url"), t.at("AB")), Move::Moved);
    EXPECT_TRUE(QFile::exists(t.at("AB/site.url")));
    t.sandbox.writeFile(QStringLiteral("Favorites/site.url"), "");
    // A site.url already in the root makes the move fail; so does a target outside the tree. The
    // file stays in AB.
    EXPECT_EQ(t.favorites.moveFavorite(t.at("AB/site.url"), t.root), Move::Failed); // one is there already
    EXPECT_EQ(t.favorites.moveFavorite(t.at("AB/site.url"), t.sandbox.path() + QStringLiteral("/secrets")),
              Move::Failed);
    EXPECT_TRUE(QFile::exists(t.at("AB/site.url")));
}
