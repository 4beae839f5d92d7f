#pragma once

class QAction;
class QToolBar;
class QToolButton;
class QWidget;
struct MainMenu;

// The tool bar and its buttons, each named for what it does (the form's
// names, "ToolBar1" ..., live on as their objectName). A button
// whose command is also a menu item shows that item's very action, so the two
// can never disagree; only the full-screen button has an action of its own.
// startButton is a drop-down button: a click gets any picture, its arrow
// offers the three start commands under captions of their own.
struct MainToolBar
{
    QToolBar *toolBar = nullptr;
    QToolButton *startButton = nullptr; // the menu's "Get &any picture"
    QAction *startAnyPictures = nullptr; // the drop-down's "Get &Any Pictures"
    QAction *startThumbnails = nullptr; // "Get &Thumbnails"
    QAction *startBigPictures = nullptr; // "Get &Big Size Pictures"
    QToolButton *continueButton = nullptr; // "&Continue"
    QToolButton *stopButton = nullptr; // "S&top"
    QToolButton *optionsButton = nullptr; // "&Options"
    QToolButton *fullScreenButton = nullptr; // full screen, the tool bar's own
    QToolButton *bestFitButton = nullptr; // "&Best fit"
    QToolButton *thumbnailsButton = nullptr; // "Thumbs"
    QToolButton *detailListButton = nullptr; // "List"
};

// Builds the tool bar in its parent with the buttons in their order, their
// hints, icons and states at start. The shared actions get the buttons'
// icons and hints; the menu keeps showing them without the icon.
MainToolBar buildMainToolBar(QWidget *parent, const MainMenu &menu);
