#pragma once

#include <QObject>

#include <functional>

class QAction;

// Sends an action's keyboard shortcut to another handler than its clicks:
// a key is pressed by mistake far more often than a button is clicked, so
// the key may ask first where the click acts at once. The menu still shows
// the key beside the action.
class ShortcutDetour : public QObject
{
public:
    ShortcutDetour(QAction *action, std::function<void()> byKey);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_byKey;
};
