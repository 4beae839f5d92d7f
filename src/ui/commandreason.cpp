/*
 * Saves an action's own tool tip in a dynamic property the first time a reason replaces it, and
 * restores it when the action is enabled or disabled without a reason.
 */
#include "ui/commandreason.h"

#include <QAction>
#include <QString>
#include <QVariant>

namespace {
const char *const kOwnToolTip = "lumoraOwnToolTip";
} // namespace

void enableCommand(QAction *action, bool enabled, const QString &whyDisabled)
{
    action->setEnabled(enabled);
    const QVariant own = action->property(kOwnToolTip);
    if (!enabled && !whyDisabled.isEmpty()) {
        // A second disable with a reason keeps the first saved tip rather than saving the earlier
        // reason.
        if (!own.isValid())
            action->setProperty(kOwnToolTip, action->toolTip());
        action->setToolTip(whyDisabled);
    } else if (own.isValid()) {
        action->setToolTip(own.toString());
        action->setProperty(kOwnToolTip, QVariant());
    }
}
