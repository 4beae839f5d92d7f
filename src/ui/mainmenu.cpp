/*
 * Builds the main window's menu bar. The helper item adds an action with its caption, object name,
 * shortcut and an optional check mark, and subMenu adds a named sub-menu. buildMainMenu creates
 * the seven menus in order and keeps each action in a MainMenu, so callers reach items through its
 * fields instead of searching the bar. addPictureActions needs buildMainMenu to have run first,
 * because it finds the Edit menu as the parent of deleteCurrent and inserts above that item.
 */
#include "ui/mainmenu.h"

#include "ui/shortcuts.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {
// Plain items get no check box; the other two make the item checkable and set its first state.
enum Check
{
    Plain,
    Unchecked,
    Checked
};

// Captions are read as UTF-8 and names as Latin-1; the name is already on the action when
// giveShortcut sees it.
QAction *item(QMenu *menu, const char *caption, const char *name, Check check = Plain)
{
    QAction *action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    giveShortcut(action);
    if (check != Plain) {
        action->setCheckable(true);
        action->setChecked(check == Checked);
    }
    return action;
}

QMenu *subMenu(QMenu *menu, const char *caption, const char *name)
{
    QMenu *sub = menu->addMenu(QString::fromUtf8(caption));
    // The name goes on the sub-menu's own action, the entry its parent menu lists; runMenu and
    // wallpaperMenu keep that action so the whole sub-menu can be enabled or disabled at once.
    sub->menuAction()->setObjectName(QString::fromLatin1(name));
    return sub;
}
} // namespace

MainMenu buildMainMenu(QMenuBar &bar, bool basketShown)
{
    MainMenu m;

    QMenu *web = bar.addMenu(QStringLiteral("&Web "));
    m.goToAddress = item(web, "Go to the &address box", "GoToAddress1");
    web->addSeparator();
    m.exitProgram = item(web, "&Exit", "exit2");

    QMenu *edit = bar.addMenu(QStringLiteral("&Edit "));
    m.deleteCurrent = item(edit, "&Delete", "Delete1");
    m.undoDelete = item(edit, "&Undo delete", "Undo1");
    // Several items start disabled: this one, big pictures, continue, stop and Add to favorites.
    // The controller's command states later set the last four.
    m.undoDelete->setEnabled(false);
    edit->addSeparator();
    m.filterPictures = item(edit, "&Filter pictures", "FilterPictures1");
    edit->addSeparator();
    m.selectPicture = item(edit, "&Select", "Select");
    m.unselectPicture = item(edit, "&Unselect", "Unselect1");
    edit->addSeparator();
    m.selectSameWebDirectory = item(edit, "Select all thumbnails in the &same web directory", "SelectAS1");
    m.unselectSameWebDirectory =
        item(edit, "Unselect all thumbnails in the sa&me web directory", "SelectpicturesatallsameURL1");
    edit->addSeparator();
    m.selectAllPictures = item(edit, "Select &all thumbnails ", "SelectAll1");
    m.unselectAllPictures = item(edit, "U&nselect all thumbnails ", "Unselectall1");

    QMenu *download = bar.addMenu(QStringLiteral("&Download"));
    // Only this menu shows tool tips, so the tips the tool bar puts on the shared start, continue
    // and stop actions appear here as well.
    download->setToolTipsVisible(true);
    QMenu *run = subMenu(download, "&Run", "New");
    m.runMenu = run->menuAction();
    m.getAnyPictures = item(run, "Get &any picture", "GetanyPcitures1");
    m.getThumbnails = item(run, "Get &thumbnails", "GetThumbnails1");
    m.getBigPictures = item(run, "Get &big size pictures", "GetBigSizePictures1");
    m.getBigPictures->setEnabled(false);
    m.continueSearch = item(download, "&Continue", "Continue1");
    m.continueSearch->setEnabled(false);
    m.stopSearch = item(download, "S&top", "Stop");
    m.stopSearch->setEnabled(false);
    // These two captions are only the starting ones; each time Download opens, the main window
    // passes both items to CompanionPrograms::describeItems.
    m.searchTheWeb = item(download, "&Search the web for pictures with Quarrix", "Searchontheweb1");
    m.newsgroupPictures =
        item(download, "&Download pictures from newsgroups with Grovelet", "Downloadpicturesfromnewsgroups1");

    QMenu *view = bar.addMenu(QStringLiteral("&View"));
    m.showToolBar = item(view, "&Standard buttons", "Toolbar2", Checked);
    m.showUrlBar = item(view, "&URL bar", "URLbar1", Checked);
    m.showStatusBar = item(view, "St&atus bar", "StatusBar2", Checked);
    view->addSeparator();
    m.showSlotProgress = item(view, "Pr&ogress on status bar", "Progressonstatusbar1", Checked);
    view->addSeparator();
    m.showPictureWindow = item(view, "&Picture", "Actualpictures1", Checked);
    m.showHistoryWindow = item(view, "&My search history", "Tree1", Checked);
    view->addSeparator();
    m.bestFit = item(view, "&Best fit", "Bestfit1");
    m.trackLatestPicture = item(view, "&Track the latest picture", "Trackthelatestpictures1", Checked);
    view->addSeparator();
    // This is the only check state taken from a setting; every other checkable item starts in a
    // fixed state.
    m.showBasket = item(view, "&Display basket", "Displaybasket1", basketShown ? Checked : Unchecked);
    m.openPictureFolder = item(view, "F&older", "Folder1");
    view->addSeparator();
    m.viewThumbnails = item(view, "Thumbs", "Thumbs1", Checked);
    m.viewDetailList = item(view, "List", "List1", Unchecked);
    // The group is exclusive by default, so checking List unchecks Thumbs and the reverse.
    auto *viewMode = new QActionGroup(view);
    viewMode->addAction(m.viewThumbnails);
    viewMode->addAction(m.viewDetailList);

    QMenu *tools = bar.addMenu(QStringLiteral("&Tools"));
    m.substringsEditor = item(tools, "&Substrings editor", "SubstringEditor1");
    QMenu *waterpall = subMenu(tools, "Set &Wallpaper", "SetWaterpall1");
    m.wallpaperMenu = waterpall->menuAction();
    m.wallpaperCentered = item(waterpall, "&Centered", "Arrange1");
    m.wallpaperTiled = item(waterpall, "&Tiled", "Cascade1");
    m.wallpaperScaled = item(waterpall, "Arrang&e", "Arrange2");
    waterpall->addSeparator();
    m.wallpaperClear = item(waterpall, "Clea&r", "Clean1");
    tools->addSeparator();
    m.options = item(tools, "&Options", "Option1");

    QMenu *favorites = bar.addMenu(QStringLiteral("&Favorites"));
    m.addToFavorites = item(favorites, "&Add", "Add1");
    m.addToFavorites->setEnabled(false);
    m.organizeFavorites = item(favorites, "&Organize", "Organize1");
    favorites->addSeparator();
    m.takeUrlFromFavorites = item(favorites, "&Get from favorites", "geturl");

    QMenu *help = bar.addMenu(QStringLiteral("&Help"));
    m.helpContents = item(help, "&Contents", "Content1");
    m.homePage = item(help, "&Homepage", "Homepage2");
    m.about = item(help, "&About", "About1");
    return m;
}

// Each action is inserted before deleteCurrent, so the list keeps its order above Delete. A null
// entry becomes a separator, and one more separator closes the group: {a, null, b} gives a,
// separator, b, separator, Delete.
void addPictureActions(const MainMenu &menu, const QList<QAction *> &actions)
{
    // If Delete's parent is not a menu, nothing is inserted.
    auto *edit = qobject_cast<QMenu *>(menu.deleteCurrent->parent());
    if (!edit)
        return;
    for (QAction *action : actions) {
        if (action)
            edit->insertAction(menu.deleteCurrent, action);
        else
            edit->insertSeparator(menu.deleteCurrent);
    }
    edit->insertSeparator(menu.deleteCurrent);
}
