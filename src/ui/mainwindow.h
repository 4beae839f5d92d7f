#pragma once

#include "settings/settingsrecords.h"
#include "ui/mainmenu.h"
#include "ui/maintoolbar.h"
#include "ui/pictureshowrequest.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>

class Controller;
class DockShare;
class QCloseEvent;
class QDockWidget;
class SearchEndBar;
class StatusBar;
class SubstringsEditor;
class PictureViewerWindow;
class PictureListWindow;
class BasketWindow;
class SearchHistoryWindow;
class UrlBar;
class WallpaperJob;
struct CommandStates;

// The main window: the tool bar, the URL bar, the dock site of the tool
// windows and the status bar under the main menu. Every command calls the
// controller; every state it shows comes from the controller's signals and
// views. What it keeps itself are the view flags: the bars' remembered
// heights and which tool windows are shown.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int kDesignWidth = 868;
    static constexpr int kDesignHeight = 558;
    static constexpr int kToolBarHeight = 44;
    static constexpr int kButtonHeight = 41;

    explicit MainWindow(Controller &controller, QWidget *parent = nullptr);

    const MainMenu &menu() const { return m_menu; }
    const MainToolBar &toolBar() const { return m_tools; }
    QWidget *toolBarPanel() const { return m_toolBarPanel; }
    UrlBar *urlBar() const { return m_urlBar; }
    // The dock site of the tool windows.
    QMainWindow *dockHost() const { return m_dockHost; }
    StatusBar *statusPanel() const { return m_statusBar; }
    // What the last search that ended tells, above the tool windows.
    SearchEndBar *searchEndBar() const { return m_searchEndBar; }

    // The tool windows in their start order: history, list, picture.
    void createToolWindows();
    SearchHistoryWindow *searchHistoryWindow() const;
    PictureListWindow *pictureListWindow() const;
    SearchHistoryWindow *historyWindow() const;
    PictureViewerWindow *pictureWindow() const;
    // The windows the tools menu and the basket item show.
    void setSubstringsEditor(SubstringsEditor *editor);
    void setBasket(BasketWindow *basket);
    // The Options dialog, shown modally; true when it was accepted. Without
    // one, the options are taken as they are.
    void setOptionsDialog(std::function<bool(QWidget *parent)> dialog) { m_optionsDialog = std::move(dialog); }

    // The folder the companion programs are looked for from (its parent);
    // the program's own folder unless set.
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

    // Docks a tool window; windows are kept in the order they were docked.
    void dockToolWindow(QDockWidget *window, Qt::DockWidgetArea area);
    QList<QDockWidget *> toolWindows() const;

    // Where the user left it, else maximised; on the available screen
    // either way (windowgeometry.h).
    void showAtStart();

    bool pictureWindowShown() const { return m_pictureWindowFlag; }
    bool historyWindowShown() const { return m_historyWindowFlag; }
    // Whether choosing a picture in the gallery shows it in the Picture window.
    bool followSelection() const { return m_followSelection; }
    // The current picture path, the show-skip flag and the deferred show.
    PictureShowRequest &pictureShowRequest() { return m_pictureShow; }

    bool openOptionsDialog();
    bool optionsBeforeSearch();
    // 1 thumbnails, 0 list.
    void setViewMode(int mode);
    void togglePictureWindow();
    void toggleHistoryWindow();
    // Shows or hides the basket, keeping the choice in `basketVisible` (stored as "bwindow").
    void toggleBasketWindow();
    // The basket's "Download" choice: the address goes into the URL box and
    // the search starts as from the menu.
    void startSearchFromBasket(const QString &address, bool thumbnails);
    // The drops on the URL bar: an address into the URL box (no search
    // starts), a text as the substrings.
    void dropAddress(const QString &address);
    void dropText(const QString &text);

public Q_SLOTS:
    // "&Web "
    void exitProgram();
    void focusUrlBox();
    // "&Download": one slot per command, whichever item, tool button,
    // drop-down item or basket item gives it (and Enter in the URL box for
    // the main one).
    void startGetAnyPictures();
    void startGetThumbnails();
    void startGetBigPictures();
    void continueSearch();
    void stopSearch();
    // "&View"
    void toggleToolBar();
    void toggleUrlBar();
    void toggleStatusBar();
    void toggleSlotProgress();
    void toggleTrackLatest();
    void openPictureFolder();
    // The view mode, from the menu or the tool bar.
    void showThumbnails();
    void showDetailList();
    // "&Tools"
    void editSubstrings();
    void showOptions();
    // "&Edit " (the picture list's commands)
    void deleteCurrent();
    void undoDelete();
    void selectPicture();
    void unselectPicture();
    void selectPicturesAtSameWebDirectory();
    void unselectPicturesAtSameWebDirectory();
    void selectAllPictures();
    void unselectAllPictures();
    void focusPictureFilter();
    // "&Help"
    void showHelp();
    void openHomePage();
    void showAbout();
    // The Picture window's zoom, the full-screen window and the wallpaper.
    void fitPicture();
    void viewPictureFullScreen();
    void setCenteredWallpaper();
    void setTiledWallpaper();
    void setScaledWallpaper();
    void clearWallpaper();

    // The companion programs and the favourites.
    void launchPictureSearcher();
    void launchNewsgroupProgram();
    void addToFavorites();
    void organizeFavorites();
    void takeUrlFromFavorites();

protected:
    // The exit rules: refused while a search runs, otherwise confirmed; the
    // tool windows' places are recorded before the settings are written.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPanels();
    void connectMenu();
    void connectToolBar();
    void followController();
    void applyCommandStates(const CommandStates &states);
    void runStartCommand(void (Controller::*command)());
    void showUrlHistory();
    void showViewMode(bool thumbnails);
    void toggleBar(QWidget *bar, int &rememberedHeight, QAction *item);
    void newPictureWindow();
    void setWallpaper(const QByteArray &style, bool clear);
    void takeRecordedSizes();
    void newHistoryWindow();
    void connectPictureList();
    void recordWindowPlaces();
    void showStatus(int icon, const QString &text);
    void tellSearchEnded(bool stopped);
    void showFailures();
    void showUndoableDeletion();

    Controller &m_controller;
    // The tool windows' places as read at start: a Picture window made
    // again takes these, not the places it had.
    const SystemSettings m_placesAtStart;
    MainMenu m_menu;
    MainToolBar m_tools;
    QWidget *m_toolBarPanel = nullptr;
    UrlBar *m_urlBar = nullptr;
    QMainWindow *m_dockHost = nullptr;
    StatusBar *m_statusBar = nullptr;
    SearchEndBar *m_searchEndBar = nullptr;
    DockShare *m_historyShare = nullptr;

    QPointer<SearchHistoryWindow> m_history;
    QPointer<PictureListWindow> m_list;
    QPointer<PictureViewerWindow> m_picture;
    PictureShowRequest m_pictureShow;
    // Made on first use: the desktop is told of a wallpaper off the loop.
    WallpaperJob *m_wallpaperJob = nullptr;
    QPointer<SubstringsEditor> m_substringsEditor;
    QPointer<BasketWindow> m_basket;
    std::function<bool(QWidget *)> m_optionsDialog;
    QString m_programFolder;

    // Made once: each new icon would read and draw its picture again.
    std::array<QIcon, 4> m_statusImages;
    int m_toolBarHeight = 0;
    int m_urlBarHeight = 0;
    int m_statusBarHeight = 0;
    bool m_pictureWindowFlag = true;
    bool m_historyWindowFlag = true;
    bool m_followSelection = true;
    QString m_undoableName;
};
