#pragma once

class QAction;
class QString;

// Enables a command, or disables it saying why in its tool tip; the tool tip
// it had before comes back once the reason is gone.
void enableCommand(QAction *action, bool enabled, const QString &whyDisabled);
