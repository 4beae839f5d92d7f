#include "ui/mainmenu.h"

#include "ui/shortcuts.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace {
enum Check { Plain, Unchecked, Checked };

QAction *item(QMenu *menu, const char *caption, const char *name, Check check = Plain)
{
    QAction *action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    GiveShortcut(action);
    if (check != Plain) {
        action->setCheckable(true);
        action->setChecked(check == Checked);
    }
    return action;
}

QMenu *subMenu(QMenu *menu, const char *caption, const char *name)
{
    QMenu *sub = menu->addMenu(QString::fromUtf8(caption));
    sub->menuAction()->setObjectName(QString::fromLatin1(name));
    return sub;
}
} // namespace

MainMenu BuildMainMenu(QMenuBar &bar, bool basketShown)
{
    MainMenu m;

    QMenu *web = bar.addMenu(QStringLiteral("&Web "));
    m.GoToAddress1 = item(web, "Go to the &address box", "GoToAddress1");
    web->addSeparator();
    m.exit2 = item(web, "&Exit", "exit2");

    QMenu *edit = bar.addMenu(QStringLiteral("&Edit "));
    m.Delete1 = item(edit, "&Delete", "Delete1");
    m.Undo1 = item(edit, "&Undo delete", "Undo1");
    m.Undo1->setEnabled(false);
    edit->addSeparator();
    m.FilterPictures1 = item(edit, "&Filter pictures", "FilterPictures1");
    edit->addSeparator();
    m.Select = item(edit, "&Select", "Select");
    m.Unselect1 = item(edit, "&Unselect", "Unselect1");
    edit->addSeparator();
    m.SelectAS1 = item(edit, "Select all thumbnails in the &same web directory", "SelectAS1");
    m.SelectpicturesatallsameURL1 =
        item(edit, "Unselect all thumbnails in the sa&me web directory", "SelectpicturesatallsameURL1");
    edit->addSeparator();
    m.SelectAll1 = item(edit, "Select &all thumbnails ", "SelectAll1");
    m.Unselectall1 = item(edit, "U&nselect all thumbnails ", "Unselectall1");

    QMenu *download = bar.addMenu(QStringLiteral("&Download"));
    download->setToolTipsVisible(true);
    QMenu *run = subMenu(download, "&Run", "New");
    m.New = run->menuAction();
    m.GetanyPcitures1 = item(run, "Get &any picture", "GetanyPcitures1");
    m.GetThumbnails1 = item(run, "Get &thumbnails", "GetThumbnails1");
    m.GetBigSizePictures1 = item(run, "Get &big size pictures", "GetBigSizePictures1");
    m.GetBigSizePictures1->setEnabled(false);
    m.Continue1 = item(download, "&Continue", "Continue1");
    m.Continue1->setEnabled(false);
    m.Stop = item(download, "S&top", "Stop");
    m.Stop->setEnabled(false);
    m.Searchontheweb1 = item(download, "&Search the web for pictures with Quarrix", "Searchontheweb1");
    m.Downloadpicturesfromnewsgroups1 =
        item(download, "&Download pictures from newsgroups with Grovelet", "Downloadpicturesfromnewsgroups1");

    QMenu *view = bar.addMenu(QStringLiteral("&View"));
    m.Toolbar2 = item(view, "&Standard buttons", "Toolbar2", Checked);
    m.URLbar1 = item(view, "&URL bar", "URLbar1", Checked);
    m.StatusBar2 = item(view, "St&atus bar", "StatusBar2", Checked);
    view->addSeparator();
    m.Progressonstatusbar1 = item(view, "Pr&ogress on status bar", "Progressonstatusbar1", Checked);
    view->addSeparator();
    m.Actualpictures1 = item(view, "&Picture", "Actualpictures1", Checked);
    m.Tree1 = item(view, "&My search history", "Tree1", Checked);
    view->addSeparator();
    m.Bestfit1 = item(view, "&Best fit", "Bestfit1");
    m.Trackthelatestpictures1 = item(view, "&Track the latest picture", "Trackthelatestpictures1", Checked);
    view->addSeparator();
    m.Displaybasket1 = item(view, "&Display basket", "Displaybasket1", basketShown ? Checked : Unchecked);
    m.Folder1 = item(view, "F&older", "Folder1");
    view->addSeparator();
    m.Thumbs1 = item(view, "Thumbs", "Thumbs1", Checked);
    m.List1 = item(view, "List", "List1", Unchecked);
    auto *viewMode = new QActionGroup(view);
    viewMode->addAction(m.Thumbs1);
    viewMode->addAction(m.List1);

    QMenu *tools = bar.addMenu(QStringLiteral("&Tools"));
    m.SubstringEditor1 = item(tools, "&Substrings editor", "SubstringEditor1");
    QMenu *waterpall = subMenu(tools, "Set &Wallpaper", "SetWaterpall1");
    m.SetWaterpall1 = waterpall->menuAction();
    m.Arrange1 = item(waterpall, "&Centered", "Arrange1");
    m.Cascade1 = item(waterpall, "&Tiled", "Cascade1");
    m.Arrange2 = item(waterpall, "Arrang&e", "Arrange2");
    waterpall->addSeparator();
    m.Clean1 = item(waterpall, "Clea&r", "Clean1");
    tools->addSeparator();
    m.Option1 = item(tools, "&Options", "Option1");

    QMenu *favorites = bar.addMenu(QStringLiteral("&Favorites"));
    m.Add1 = item(favorites, "&Add", "Add1");
    m.Add1->setEnabled(false);
    m.Organize1 = item(favorites, "&Organize", "Organize1");
    favorites->addSeparator();
    m.geturl = item(favorites, "&Get from favorites", "geturl");

    QMenu *help = bar.addMenu(QStringLiteral("&Help"));
    m.Content1 = item(help, "&Contents", "Content1");
    m.Homepage2 = item(help, "&Homepage", "Homepage2");
    m.About1 = item(help, "&About", "About1");
    return m;
}

void AddPictureActions(const MainMenu &menu, const QList<QAction *> &actions)
{
    auto *edit = qobject_cast<QMenu *>(menu.Delete1->parent());
    if (!edit)
        return;
    for (QAction *action : actions) {
        if (action)
            edit->insertAction(menu.Delete1, action);
        else
            edit->insertSeparator(menu.Delete1);
    }
    edit->insertSeparator(menu.Delete1);
}
