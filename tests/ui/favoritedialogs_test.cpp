/*
 * Tests the favourites dialogs against a real folder tree in a sandbox. The dialogs cover adding a
 * favourite, making a folder, naming a new path, organising by move and delete (with cancel
 * undoing moves) and picking a favourite. A final test has the main window launch the picture
 * searcher. FavoritesFixture builds the tree, and ScriptedPrompts records each warning so tests
 * can compare the exact texts. Folder-name and destination askers are replaced by lambdas, so no
 * nested dialog opens. The helpers read node and list texts and select nodes the way a click
 * would.
 */
#include "ui/favoritesfolder.h"
#include "ui/internetshortcut.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "search/controller/controller.h"
#include "support/controllerparts.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"
#include "support/waitfor.h"
#include "ui/addtofavoritedialog.h"
#include "ui/favoritefoldertree.h"
#include "ui/favoritelist.h"
#include "ui/geturldialog.h"
#include "ui/mainwindow.h"
#include "ui/newpathdialog.h"
#include "ui/organizefavoritesdialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
// Favorites/ with A/ (holding B/C/ and the favourite "site") and AB/.
struct FavoritesFixture
{
    // Members are initialised in declaration order: root is built from the sandbox path and
    // favorites from root, so this order must be kept.
    Sandbox sandbox;
    QString root = sandbox.path() + QStringLiteral("/Favorites");
    FavoritesFolder favorites{root};
    ScriptedPrompts prompts;

    FavoritesFixture()
    {
        // mkpath also makes A and A/B, giving A three levels below the root and AB as a sibling
        // whose name starts the same.
        QDir().mkpath(root + QStringLiteral("/A/B/C"));
        QDir().mkpath(root + QStringLiteral("/AB"));
        writeInternetShortcut(root + QStringLiteral("/A/site.url"), "http://a.test/");
    }
    // Returns the absolute path of relative under the favourites root; at("") gives the root with
    // a trailing slash.
    QString at(const QString &relative) const { return root + QLatin1Char('/') + relative; }
};

// A null node, or one whose children are not read yet, gives an empty list.
QStringList childTexts(const QTreeWidgetItem *node)
{
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

QStringList entries(const QTreeWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0);
    return texts;
}

// Builds a FolderNameAsker that ignores its parent widget and always answers name; std::nullopt
// stands for a cancelled question.
FolderNameAsker answering(std::optional<QString> name)
{
    return [name](QWidget *) { return name; };
}

// Selects a folder node by its path below the root, as a click would.
void selectFolder(FavoriteFolderTree *tree, const QString &path)
{
    // Each ancestor is made current before descending, because a node's deeper children are only
    // read when it is selected. Without that step, childNamed would not find a third-level folder.
    QTreeWidgetItem *node = tree->rootNode();
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        tree->setCurrentItem(node);
        node = FavoriteFolderTree::childNamed(node, part);
        // ASSERT_NE in a void helper returns from the helper only, so the calling test keeps
        // running after a failure.
        ASSERT_NE(node, nullptr) << path.toStdString();
    }
    tree->setCurrentItem(node);
}
} // namespace

// On opening, the root's children and grandchildren are read. A's child B exists, but B's child C
// appears only once A is selected.
TEST(FavoriteDialogs, treeIsReadTwoLevelsAhead)
{
    FavoritesFixture f;
    AddToFavoriteDialog dialog(f.favorites, f.prompts, QStringLiteral("Title"), "http://x/");
    FavoriteFolderTree *tree = dialog.folderTree();
    QTreeWidgetItem *root = tree->rootNode();
    EXPECT_EQ(root->text(0), QStringLiteral("Favorites"));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(tree->currentItem(), root);
    EXPECT_EQ(childTexts(root), (QStringList{"A", "AB"}));
    QTreeWidgetItem *a = FavoriteFolderTree::childNamed(root, QStringLiteral("A"));
    EXPECT_EQ(childTexts(a), QStringList{"B"});
    EXPECT_TRUE(childTexts(a->child(0)).isEmpty()) << "three levels down is read on selection";
    tree->setCurrentItem(a);
    EXPECT_EQ(childTexts(a->child(0)), QStringList{"C"});
}

TEST(FavoriteDialogs, addWritesTheCleanedNameIntoTheChosenFolder)
{
    FavoritesFixture f;
    // The title holds ':' and '?', which the saved name replaces with '-'.
    AddToFavoriteDialog dialog(f.favorites, f.prompts, QStringLiteral("Cats: what?"), "http://cats.test/p?q=1");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add To Favorites"));
    EXPECT_EQ(dialog.size(), QSize(406, 302));
    EXPECT_EQ(dialog.nameEdit()->text(), QStringLiteral("Cats: what?"));
    selectFolder(dialog.folderTree(), QStringLiteral("A/B"));
    dialog.saveFavorite();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.savedName(), QStringLiteral("Cats- what-"));
    // The file holds the InternetShortcut section and the URL line, each ended by CRLF.
    EXPECT_EQ(f.sandbox.readFile(QStringLiteral("Favorites/A/B/Cats- what-.url")),
              QByteArray("[InternetShortcut]\r\nURL=http://cats.test/p?q=1\r\n"));

    // With no folder node selected the favourites folder takes it; a name
    // already there is replaced without asking.
    writeInternetShortcut(f.at("Same.url"), "http://old/");
    AddToFavoriteDialog again(f.favorites, f.prompts, QStringLiteral("Same"), "http://new/");
    // With no current node, saveFavorite writes into the favourites root.
    again.folderTree()->setCurrentItem(nullptr);
    again.saveFavorite();
    EXPECT_EQ(readInternetShortcut(f.at("Same.url")), QByteArray("http://new/"));

    // A blank name only disables OK; no warning is raised.
    AddToFavoriteDialog blank(f.favorites, f.prompts, QStringLiteral("  "), "http://x/");
    EXPECT_FALSE(blank.okButton()->isEnabled());
    EXPECT_TRUE(f.prompts.warnings.isEmpty());
}

TEST(FavoriteDialogs, newFolderIsMadeOnceInTheSelectedFolder)
{
    FavoritesFixture f;
    AddToFavoriteDialog dialog(f.favorites, f.prompts, QStringLiteral("T"), "http://x/");
    selectFolder(dialog.folderTree(), QStringLiteral("A"));

    // Asking for B inside A hits the existing A/B, so the dialog warns and makes nothing.
    dialog.setFolderNameAsker(answering(QStringLiteral("B")));
    dialog.createFolder();
    EXPECT_EQ(f.prompts.warnings, QStringList{"B already exists."});

    dialog.setFolderNameAsker(answering(QStringLiteral("New one")));
    dialog.createFolder();
    EXPECT_TRUE(QFileInfo(f.at("A/New one")).isDir());
    EXPECT_EQ(childTexts(dialog.folderTree()->currentItem()), (QStringList{"B", "New one"}));

    // A cancelled question adds no warning and makes no folder, so A still holds only B and New
    // one.
    dialog.setFolderNameAsker(answering(std::nullopt));
    dialog.createFolder();
    EXPECT_EQ(f.prompts.warnings.size(), 1);
    EXPECT_EQ(QDir(f.at("A")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

TEST(FavoriteDialogs, newPathRefusesNamesThatAreNoFolderNames)
{
    ScriptedPrompts prompts;
    NewPathDialog dialog(prompts);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Path"));
    dialog.show();
    // Each bad name keeps the dialog open and gives the same warning, even "..", which holds none
    // of the listed characters.
    for (const char *bad : {"why?", "..", "a/b"}) {
        dialog.nameEdit()->setText(QString::fromUtf8(bad));
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << bad;
    }
    EXPECT_EQ(prompts.warnings,
              QStringList(3, QStringLiteral("A name cannot contain the characters \\ / : * \" < > |.")));
    dialog.nameEdit()->setText(QStringLiteral("Good"));
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The dialog opens with the root node current, so move and delete stay disabled, and
// deleteSelected leaves the root in place.
TEST(FavoriteDialogs, organizeOffersMoveAndDeleteByContext)
{
    FavoritesFixture f;
    OrganizeFavoritesDialog dialog(f.favorites, f.prompts);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Organize"));
    EXPECT_EQ(dialog.size(), QSize(517, 305));
    // The favourites folder is never moved nor deleted.
    EXPECT_FALSE(dialog.moveButton()->isEnabled());
    EXPECT_FALSE(dialog.deleteButton()->isEnabled());
    dialog.deleteSelected();
    EXPECT_TRUE(QFileInfo(f.root).isDir());

    selectFolder(dialog.folderTree(), QStringLiteral("A"));
    EXPECT_TRUE(dialog.moveButton()->isEnabled());
    EXPECT_TRUE(dialog.deleteButton()->isEnabled());
    EXPECT_EQ(entries(dialog.favoriteList()), QStringList{"site"});

    // After listBecomesContext the buttons follow the list, and delete is enabled only once a
    // favourite is current.
    dialog.listBecomesContext();
    EXPECT_FALSE(dialog.moveButton()->isEnabled());
    EXPECT_FALSE(dialog.deleteButton()->isEnabled());
    dialog.favoriteList()->setCurrentItem(dialog.favoriteList()->topLevelItem(0));
    EXPECT_TRUE(dialog.deleteButton()->isEnabled());
    dialog.deleteSelected();
    EXPECT_FALSE(QFile::exists(f.at("A/site.url")));
    EXPECT_TRUE(entries(dialog.favoriteList()).isEmpty());

    // Back in tree context, delete removes the still-selected folder A with its subfolders,
    // leaving AB as the root's only child.
    dialog.treeBecomesContext();
    dialog.deleteSelected();
    EXPECT_FALSE(QFile::exists(f.at("A")));
    EXPECT_EQ(childTexts(dialog.folderTree()->rootNode()), QStringList{"AB"});
    EXPECT_TRUE(f.prompts.warnings.isEmpty());
}

TEST(FavoriteDialogs, organizeMovesAFolderWhereItMayGo)
{
    const struct
    {
        const char *source;
        const char *destination;
        const char *warning; // nullptr: none
        bool moves;
    } cases[] = {
        {"A", "AB", nullptr, true}, // a sibling whose name starts the same
        {"A", "A/B", "Cannot move a folder into itself or into one of its subfolders.", false},
        {"A", "A", "<root>/A is the folder being moved.", false},
        {"A", "", nullptr, false}, // already there
        {"A/B", "AB", nullptr, true},
    };
    for (const auto &c : cases) {
        FavoritesFixture f;
        OrganizeFavoritesDialog dialog(f.favorites, f.prompts);
        const QString source = QString::fromUtf8(c.source);
        const QString destination = f.at(QString::fromUtf8(c.destination));
        selectFolder(dialog.folderTree(), source);
        // cleanPath strips the trailing slash that at("") leaves, so the root case compares as the
        // root.
        dialog.setDestinationAsker([&](QWidget *) { return std::optional<QString>(QDir::cleanPath(destination)); });
        dialog.moveFolder();
        const QString name = QFileInfo(source).fileName();
        // A move counts only if the folder exists under the destination and is gone from its
        // source.
        EXPECT_EQ(QFileInfo(QDir::cleanPath(destination) + QLatin1Char('/') + name).isDir()
                      && !QFile::exists(f.at(source)),
                  c.moves)
            << c.source << " -> " << c.destination;
        QStringList expected;
        if (c.warning)
            expected << QString::fromUtf8(c.warning).replace(QStringLiteral("<root>"), f.root);
        EXPECT_EQ(f.prompts.warnings, expected) << c.source << " -> " << c.destination;
        if (c.moves) {
            // The destination shows the folder it took.
            QTreeWidgetItem *destinationNode = dialog.folderTree()->nodeOf(QDir::cleanPath(destination));
            ASSERT_NE(destinationNode, nullptr);
            EXPECT_TRUE(childTexts(destinationNode).contains(name));
        }
    }

    // Cancelled: nothing happens.
    FavoritesFixture f;
    OrganizeFavoritesDialog dialog(f.favorites, f.prompts);
    selectFolder(dialog.folderTree(), QStringLiteral("A"));
    dialog.setDestinationAsker([](QWidget *) { return std::optional<QString>(); });
    dialog.moveFolder();
    EXPECT_TRUE(QFileInfo(f.at("A")).isDir());
}

TEST(FavoriteDialogs, droppingAFavoriteMovesItUnlessOntoItsOwnFolder)
{
    FavoritesFixture f;
    OrganizeFavoritesDialog dialog(f.favorites, f.prompts);
    selectFolder(dialog.folderTree(), QStringLiteral("A"));
    dialog.favoriteList()->setCurrentItem(dialog.favoriteList()->topLevelItem(0));
    QTreeWidgetItem *a = dialog.folderTree()->currentItem();

    // Dropping onto A, the folder that holds site.url, warns and leaves the file in place.
    dialog.favoriteDropped(a);
    EXPECT_EQ(f.prompts.warnings, QStringList{"You cannot move a URL onto itself."});
    EXPECT_TRUE(QFile::exists(f.at("A/site.url")));

    // Dropping onto AB moves the file. The list empties because it still shows A.
    dialog.favoriteDropped(FavoriteFolderTree::childNamed(dialog.folderTree()->rootNode(), QStringLiteral("AB")));
    EXPECT_TRUE(QFile::exists(f.at("AB/site.url")));
    EXPECT_FALSE(QFile::exists(f.at("A/site.url")));
    EXPECT_TRUE(entries(dialog.favoriteList()).isEmpty());

    // Cancel moves back what was moved, the folder too.
    selectFolder(dialog.folderTree(), QStringLiteral("A/B"));
    dialog.setDestinationAsker([&](QWidget *) { return std::optional<QString>(QDir::cleanPath(f.at("AB"))); });
    dialog.moveFolder();
    ASSERT_TRUE(QFileInfo(f.at("AB/B")).isDir());
    // reject undoes both the file move and the folder move, and adds no warning.
    dialog.reject();
    EXPECT_TRUE(QFile::exists(f.at("A/site.url")));
    EXPECT_FALSE(QFile::exists(f.at("AB/site.url")));
    EXPECT_TRUE(QFileInfo(f.at("A/B")).isDir());
    EXPECT_FALSE(QFileInfo::exists(f.at("AB/B")));
    EXPECT_EQ(f.prompts.warnings, QStringList{"You cannot move a URL onto itself."});
}

TEST(FavoriteDialogs, getFromFavoritesGivesTheChosenFile)
{
    FavoritesFixture f;
    GetUrlDialog dialog(f.favorites);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Get from Favorites"));
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    EXPECT_TRUE(entries(dialog.favoriteList()).isEmpty());

    selectFolder(dialog.folderTree(), QStringLiteral("A"));
    EXPECT_EQ(entries(dialog.favoriteList()), QStringList{"site"});
    EXPECT_FALSE(dialog.okButton()->isEnabled());
    dialog.favoriteList()->setCurrentItem(dialog.favoriteList()->topLevelItem(0));
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    selectFolder(dialog.folderTree(), QStringLiteral("AB"));
    EXPECT_FALSE(dialog.okButton()->isEnabled());

    selectFolder(dialog.folderTree(), QStringLiteral("A"));
    dialog.favoriteList()->setCurrentItem(dialog.favoriteList()->topLevelItem(0));
    Q_EMIT dialog.favoriteList()->itemDoubleClicked(dialog.favoriteList()->topLevelItem(0), 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.chosenFile(), f.at("A/site.url"));
    EXPECT_EQ(readInternetShortcut(dialog.chosenFile()), QByteArray("http://a.test/"));
}

// The window is hidden, the companion switch is set and no exit question is asked. The stub's
// arguments are then read back.
TEST(CompanionFromTheWindow, startedPictureSearcherClosesTheWindowWithoutTheExitQuestion)
{
    ControllerParts parts;
    Sandbox &sandbox = parts.sandbox;
    ScriptedPrompts &prompts = parts.prompts;
    Controller &controller = parts.controller;
    controller.startUp(sandbox.dataHome());
    MainWindow window(controller);
    window.show();

    // A stand-in that writes its arguments once it has them all.
    const QString program =
        sandbox.writeFile(QStringLiteral("install/qrx/lumoraqrx.exe"),
                          "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.args\"\n");
    // Only the owner's execute bit lets the shell script run.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(sandbox.path() + QStringLiteral("/install/bin"));
    // The window is pointed at install/bin, and the stub sits in the sibling install/qrx, where
    // the launch is expected to find it.
    window.setProgramFolder(sandbox.path() + QStringLiteral("/install/bin"));

    window.launchPictureSearcher();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(controller.state().companionSwitch);
    EXPECT_TRUE(prompts.questions.isEmpty());
    // Waits up to 10000 ms for the launched process to write its arguments.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(program + QStringLiteral(".args")); }, 10000));
    QFile arguments(program + QStringLiteral(".args"));
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(arguments.readAll(), QByteArray("homepagea\n"));
}
