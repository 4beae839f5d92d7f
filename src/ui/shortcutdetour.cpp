#include "ui/shortcutdetour.h"

#include <QAction>
#include <QEvent>

ShortcutDetour::ShortcutDetour(QAction *action, std::function<void()> byKey)
    : QObject(action)
    , m_byKey(std::move(byKey))
{
    action->installEventFilter(this);
}

bool ShortcutDetour::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Shortcut)
        return QObject::eventFilter(watched, event);
    // A disabled action takes no key, as it would without the detour.
    if (static_cast<QAction *>(watched)->isEnabled())
        m_byKey();
    return true;
}
