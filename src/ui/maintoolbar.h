#pragma once

class QAction;
class QToolBar;
class QWidget;

// `ToolBar1` and its buttons, each an action named as the button of the
// form. ToolButton5 is a drop-down button: a click gets any picture, its
// arrow offers the three start commands.
struct MainToolBar
{
    QToolBar *ToolBar1 = nullptr;
    QAction *ToolButton5 = nullptr;
    QAction *Getanypictures1 = nullptr; // the drop-down's "Get &Any Pictures"
    QAction *thumb = nullptr;           // "Get &Thumbnails"
    QAction *bigpic = nullptr;          // "Get &Big Size Pictures"
    QAction *ToolButton10 = nullptr;
    QAction *ToolButton7 = nullptr;
    QAction *ToolButton1 = nullptr;
    QAction *ToolButton9 = nullptr;
    QAction *ToolButton2 = nullptr;
    QAction *ToolButton16 = nullptr;
    QAction *ToolButton17 = nullptr;
};

// Builds the tool bar in its parent with the buttons in their order, their
// hints, icons and states at start.
MainToolBar BuildMainToolBar(QWidget *parent);
