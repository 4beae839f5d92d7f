#pragma once

class QString;

// Shows a notification through the desktop's notification service, as when
// a search ends while the window is in the background. Without the service
// (no session bus, no notification daemon) nothing is shown.
void notifyDesktop(const QString &summary, const QString &body);
