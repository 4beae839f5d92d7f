#pragma once

#include <QList>

class QAction;
class QMenu;
class QMenuBar;

// The items of the main window's menu, each named for what it does (the
// form's names live on as their objectName, which stored layouts use); the
// window pairs each item with the slot that handles it in one table.
struct MainMenu
{
    // "&Web "
    QAction *goToAddress = nullptr;
    QAction *exitProgram = nullptr;
    // "&Edit "
    // Brings back the picture the last Delete moved to the trash.
    QAction *undoDelete = nullptr;
    QAction *deleteCurrent = nullptr;
    QAction *filterPictures = nullptr;
    QAction *selectPicture = nullptr;
    QAction *unselectPicture = nullptr;
    QAction *selectSameWebDirectory = nullptr;
    QAction *unselectSameWebDirectory = nullptr;
    QAction *selectAllPictures = nullptr;
    QAction *unselectAllPictures = nullptr;
    // "&Download"; `runMenu` is the "&Run" sub-menu.
    QAction *runMenu = nullptr;
    QAction *getAnyPictures = nullptr;
    QAction *getThumbnails = nullptr;
    QAction *getBigPictures = nullptr;
    QAction *continueSearch = nullptr;
    QAction *stopSearch = nullptr;
    QAction *searchTheWeb = nullptr;
    QAction *newsgroupPictures = nullptr;
    // "&View"
    QAction *showToolBar = nullptr;
    QAction *showUrlBar = nullptr;
    QAction *showStatusBar = nullptr;
    QAction *showSlotProgress = nullptr;
    QAction *showPictureWindow = nullptr;
    QAction *showHistoryWindow = nullptr;
    QAction *bestFit = nullptr;
    QAction *trackLatestPicture = nullptr;
    QAction *showBasket = nullptr;
    QAction *openPictureFolder = nullptr;
    QAction *viewThumbnails = nullptr;
    QAction *viewDetailList = nullptr;
    // "&Tools"; `wallpaperMenu` is the "Set &Wallpaper" sub-menu.
    QAction *substringsEditor = nullptr;
    QAction *wallpaperMenu = nullptr;
    QAction *wallpaperCentered = nullptr;
    QAction *wallpaperTiled = nullptr;
    QAction *wallpaperScaled = nullptr;
    QAction *wallpaperClear = nullptr;
    QAction *options = nullptr;
    // "&Favorites"
    QAction *addToFavorites = nullptr;
    QAction *organizeFavorites = nullptr;
    QAction *takeUrlFromFavorites = nullptr;
    // "&Help"
    QAction *helpContents = nullptr;
    QAction *homePage = nullptr;
    QAction *about = nullptr;
};

// Fills the bar with the menus and their items in their order, with their
// captions, separators, check marks and enabled states at start.
// basketShown is the `bwindow` setting ("&Display basket" is checked from it).
// Every item with an entry in the shortcut table shows its keys.
MainMenu buildMainMenu(QMenuBar &bar, bool basketShown);

// The picture commands (null entries: separators) go at the top of the Edit
// menu, over "&Delete".
void addPictureActions(const MainMenu &menu, const QList<QAction *> &actions);
