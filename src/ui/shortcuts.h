#pragma once

#include <QKeySequence>
#include <QList>

class QAction;

// The keys of the program's commands, in one place. Each entry names the
// action by its object name; the menus show the keys, the windows take them.
struct CommandShortcut
{
    const char *actionName;
    QList<QKeySequence> keys;
    // WindowShortcut: anywhere in the main window. WidgetShortcut: only
    // where the action is added to a widget that has the focus (the picture
    // list and the gallery), so Enter still starts a search in the URL box
    // and Ctrl+C still copies the text of an edit box.
    Qt::ShortcutContext context;
};

const QList<CommandShortcut> &commandShortcuts();

// Gives the action the keys and context of its entry; an action without
// one is left as it is.
void giveShortcut(QAction *action);
