#include "ui/maintoolbar.h"

#include "ui/icons.h"

#include <QActionGroup>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace {
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 41;
constexpr int kIconSize = 32;

QAction *button(QToolBar *bar, int icon, const char *hint, const char *name)
{
    QAction *action = bar->addAction(ToolImage(icon), QString::fromUtf8(hint));
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(QString::fromUtf8(hint));
    if (QWidget *widget = bar->widgetForAction(action)) {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setMinimumSize(kButtonWidth, kButtonHeight);
    }
    return action;
}

QAction *menuItem(QMenu *menu, const char *caption, const char *name)
{
    QAction *action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}
} // namespace

MainToolBar BuildMainToolBar(QWidget *parent)
{
    MainToolBar t;
    t.ToolBar1 = new QToolBar(parent);
    QToolBar *bar = t.ToolBar1;
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(kIconSize, kIconSize));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    t.ToolButton5 = button(bar, 0, "Start to download", "ToolButton5");
    auto *startMenu = new QMenu(bar);
    t.Getanypictures1 = menuItem(startMenu, "Get &Any Pictures", "Getanypictures1");
    t.thumb = menuItem(startMenu, "Get &Thumbnails", "thumb");
    t.bigpic = menuItem(startMenu, "Get &Big Size Pictures", "bigpic");
    t.bigpic->setEnabled(false);
    t.ToolButton5->setMenu(startMenu);
    if (auto *start = qobject_cast<QToolButton *>(bar->widgetForAction(t.ToolButton5)))
        start->setPopupMode(QToolButton::MenuButtonPopup);

    t.ToolButton10 = button(bar, 1, "Continue downloading", "ToolButton10");
    t.ToolButton10->setEnabled(false);
    t.ToolButton7 = button(bar, 2, "Stop downloading", "ToolButton7");
    t.ToolButton7->setEnabled(false);
    bar->addSeparator();
    t.ToolButton1 = button(bar, 3, "Set the option", "ToolButton1");
    bar->addSeparator();
    t.ToolButton9 = button(bar, 4, "View the picture in full screen", "ToolButton9");
    t.ToolButton2 = button(bar, 5, "Best fit", "ToolButton2");
    bar->addSeparator();
    t.ToolButton16 = button(bar, 6, "View as the thumbnails", "ToolButton16");
    t.ToolButton17 = button(bar, 7, "View in the detail", "ToolButton17");
    for (QAction *mode : {t.ToolButton16, t.ToolButton17})
        mode->setCheckable(true);
    t.ToolButton16->setChecked(true);
    auto *viewMode = new QActionGroup(bar);
    viewMode->addAction(t.ToolButton16);
    viewMode->addAction(t.ToolButton17);
    return t;
}
