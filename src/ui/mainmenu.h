#pragma once

#include <QList>

class QAction;
class QMenu;
class QMenuBar;

// The items of the main window's menu, named as the items of the form; the
// window pairs each item with the slot that handles it in one table.
struct MainMenu
{
    // "&Web "
    QAction *GoToAddress1 = nullptr;
    QAction *exit2 = nullptr;
    // "&Edit "
    // Brings back the picture the last Delete moved to the trash.
    QAction *Undo1 = nullptr;
    QAction *Delete1 = nullptr;
    QAction *FilterPictures1 = nullptr;
    QAction *Select = nullptr;
    QAction *Unselect1 = nullptr;
    QAction *SelectAS1 = nullptr;
    QAction *SelectpicturesatallsameURL1 = nullptr;
    QAction *SelectAll1 = nullptr;
    QAction *Unselectall1 = nullptr;
    // "&Download"; `New` is the "&Run" sub-menu.
    QAction *New = nullptr;
    QAction *GetanyPcitures1 = nullptr;
    QAction *GetThumbnails1 = nullptr;
    QAction *GetBigSizePictures1 = nullptr;
    QAction *Continue1 = nullptr;
    QAction *Stop = nullptr;
    QAction *Searchontheweb1 = nullptr;
    QAction *Downloadpicturesfromnewsgroups1 = nullptr;
    // "&View"
    QAction *Toolbar2 = nullptr;
    QAction *URLbar1 = nullptr;
    QAction *StatusBar2 = nullptr;
    QAction *Progressonstatusbar1 = nullptr;
    QAction *Actualpictures1 = nullptr;
    QAction *Tree1 = nullptr;
    QAction *Bestfit1 = nullptr;
    QAction *Trackthelatestpictures1 = nullptr;
    QAction *Displaybasket1 = nullptr;
    QAction *Folder1 = nullptr;
    QAction *Thumbs1 = nullptr;
    QAction *List1 = nullptr;
    // "&Tools"; `SetWaterpall1` is the "Set &Wallpaper" sub-menu.
    QAction *SubstringEditor1 = nullptr;
    QAction *SetWaterpall1 = nullptr;
    QAction *Arrange1 = nullptr;
    QAction *Cascade1 = nullptr;
    QAction *Arrange2 = nullptr;
    QAction *Clean1 = nullptr;
    QAction *Option1 = nullptr;
    // "&Favorites"
    QAction *Add1 = nullptr;
    QAction *Organize1 = nullptr;
    QAction *geturl = nullptr;
    // "&Help"
    QAction *Content1 = nullptr;
    QAction *Homepage2 = nullptr;
    QAction *About1 = nullptr;
};

// Fills the bar with the menus and their items in their order, with their
// captions, separators, check marks and enabled states at start.
// basketShown is the `bwindow` setting ("&Display basket" is checked from it).
// Every item with an entry in the shortcut table shows its keys.
MainMenu BuildMainMenu(QMenuBar &bar, bool basketShown);

// The picture commands (null entries: separators) go at the top of the Edit
// menu, over "&Delete".
void AddPictureActions(const MainMenu &menu, const QList<QAction *> &actions);
