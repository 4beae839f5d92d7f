#include "ui/shortcuts.h"

#include <QAction>

const QList<CommandShortcut> &commandShortcuts()
{
    static const QList<CommandShortcut> table = {
        // The main window's commands.
        {"GoToAddress1", {QKeySequence(Qt::CTRL | Qt::Key_L)}, Qt::WindowShortcut},
        {"exit2", {QKeySequence(Qt::CTRL | Qt::Key_Q)}, Qt::WindowShortcut},
        {"FilterPictures1", {QKeySequence(Qt::CTRL | Qt::Key_F)}, Qt::WindowShortcut},
        {"Continue1", {QKeySequence(Qt::Key_F5)}, Qt::WindowShortcut},
        {"Stop", {QKeySequence(Qt::Key_Escape)}, Qt::WindowShortcut},
        {"Content1", {QKeySequence(Qt::Key_F1)}, Qt::WindowShortcut},
        {"Undo1", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, Qt::WindowShortcut},
        // The picture commands, where a picture is chosen. The Edit menu's
        // Delete shows the key the picture list and the history tree take
        // themselves, each for what it shows.
        {"OpenPicture1", {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, Qt::WidgetShortcut},
        {"CopyPicture1", {QKeySequence(Qt::CTRL | Qt::Key_C)}, Qt::WidgetShortcut},
        {"CopyAddress1", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}, Qt::WidgetShortcut},
        {"SavePictureAs1", {QKeySequence(Qt::CTRL | Qt::Key_S)}, Qt::WidgetShortcut},
        {"DeletePicture1", {QKeySequence(Qt::Key_Delete)}, Qt::WidgetShortcut},
        {"Delete1", {QKeySequence(Qt::Key_Delete)}, Qt::WidgetShortcut},
    };
    return table;
}

void giveShortcut(QAction *action)
{
    const QString name = action->objectName();
    for (const CommandShortcut &entry : commandShortcuts()) {
        if (name != QLatin1StringView(entry.actionName))
            continue;
        action->setShortcuts(entry.keys);
        action->setShortcutContext(entry.context);
        return;
    }
}
