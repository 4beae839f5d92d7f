#pragma once

class QAction;
class QToolBar;
class QToolButton;
class QWidget;
struct MainMenu;

// `ToolBar1` and its buttons, each named as the button of the form. A button
// whose command is also a menu item shows that item's very action, so the two
// can never disagree; only the full-screen button has an action of its own.
// ToolButton5 is a drop-down button: a click gets any picture, its arrow
// offers the three start commands under captions of their own.
struct MainToolBar
{
    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton5 = nullptr; // the menu's "Get &any picture"
    QAction *Getanypictures1 = nullptr; // the drop-down's "Get &Any Pictures"
    QAction *thumb = nullptr;           // "Get &Thumbnails"
    QAction *bigpic = nullptr;          // "Get &Big Size Pictures"
    QToolButton *ToolButton10 = nullptr; // "&Continue"
    QToolButton *ToolButton7 = nullptr;  // "S&top"
    QToolButton *ToolButton1 = nullptr;  // "&Options"
    QToolButton *ToolButton9 = nullptr;  // full screen, the tool bar's own
    QToolButton *ToolButton2 = nullptr;  // "&Best fit"
    QToolButton *ToolButton16 = nullptr; // "Thumbs"
    QToolButton *ToolButton17 = nullptr; // "List"
};

// Builds the tool bar in its parent with the buttons in their order, their
// hints, icons and states at start. The shared actions get the buttons'
// icons and hints; the menu keeps showing them without the icon.
MainToolBar BuildMainToolBar(QWidget *parent, const MainMenu &menu);
