#include "ui/maintoolbar.h"

#include "ui/icons.h"
#include "ui/mainmenu.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 41;
constexpr int kIconSize = 32;

// The widget the bar made for the action carries the button's name, so the
// name still finds the control the user sees.
QToolButton *placeButton(QToolBar *bar, QAction *action, const char *name)
{
    bar->addAction(action);
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
    Q_ASSERT(button);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(kButtonWidth, kButtonHeight);
    return button;
}

// A menu item's action shown as a button: the hint is the button's tool tip
// and text, while the menu goes on showing the item's caption and no icon.
QToolButton *sharedButton(QToolBar *bar, QAction *item, int icon, const char *hint, const char *name)
{
    item->setIcon(toolImage(icon));
    item->setIconVisibleInMenu(false);
    item->setIconText(QString::fromUtf8(hint));
    item->setToolTip(QString::fromUtf8(hint));
    return placeButton(bar, item, name);
}

QToolButton *ownButton(QToolBar *bar, int icon, const char *hint, const char *name)
{
    auto *action = new QAction(toolImage(icon), QString::fromUtf8(hint), bar);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(QString::fromUtf8(hint));
    return placeButton(bar, action, name);
}

QAction *menuItem(QMenu *menu, const char *caption, const char *name)
{
    QAction *action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}
} // namespace

MainToolBar buildMainToolBar(QWidget *parent, const MainMenu &menu)
{
    MainToolBar t;
    t.toolBar = new QToolBar(parent);
    QToolBar *bar = t.toolBar;
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(kIconSize, kIconSize));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    t.startButton = sharedButton(bar, menu.getAnyPictures, 0, "Start downloading", "ToolButton5");
    // The drop-down hangs on the button, not on the shared action: on the
    // action it would turn the menu's item into a sub-menu.
    auto *startMenu = new QMenu(t.startButton);
    t.startAnyPictures = menuItem(startMenu, "Get &Any Pictures", "Getanypictures1");
    t.startThumbnails = menuItem(startMenu, "Get &Thumbnails", "thumb");
    t.startBigPictures = menuItem(startMenu, "Get &Big Size Pictures", "bigpic");
    t.startBigPictures->setEnabled(false);
    t.startButton->setMenu(startMenu);
    t.startButton->setPopupMode(QToolButton::MenuButtonPopup);

    t.continueButton = sharedButton(bar, menu.continueSearch, 1, "Continue downloading", "ToolButton10");
    t.stopButton = sharedButton(bar, menu.stopSearch, 2, "Stop downloading", "ToolButton7");
    bar->addSeparator();
    t.optionsButton = sharedButton(bar, menu.options, 3, "Set the options", "ToolButton1");
    bar->addSeparator();
    t.fullScreenButton = ownButton(bar, 4, "View the picture in full screen", "ToolButton9");
    t.bestFitButton = sharedButton(bar, menu.bestFit, 5, "Best fit", "ToolButton2");
    bar->addSeparator();
    t.thumbnailsButton = sharedButton(bar, menu.viewThumbnails, 6, "View as thumbnails", "ToolButton16");
    t.detailListButton = sharedButton(bar, menu.viewDetailList, 7, "View in detail", "ToolButton17");
    return t;
}
