/*
 * Sends a single Notify call to the freedesktop notification service on the session bus, without
 * waiting for a reply.
 */
#include "ui/desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QString>
#include <QStringList>
#include <QVariantMap>

void notifyDesktop(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("lumora")}};
    // The arguments come in the order the notification interface takes them: application name, 0
    // for a new notification rather than a replacement, icon name, summary, body, no actions,
    // hints, and -1 for the server's own timeout.
    notify << QStringLiteral("Lumora") << 0u << QStringLiteral("lumora") << summary << body << QStringList() << hints
           << -1;
    // Not waited for: a missing or slow daemon must not hold the window.
    bus.asyncCall(notify);
}
