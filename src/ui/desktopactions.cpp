#include "ui/desktopactions.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QUrl>

namespace {
const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");

// Whether a file manager on the session bus takes ShowItems (running, or
// started by the bus when called).
bool fileManagerListens(const QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    return bus.interface()->isServiceRegistered(kFileManager).value()
        || bus.interface()->activatableServiceNames().value().contains(kFileManager);
}
} // namespace

QDBusConnection SystemDesktopActions::bus() const
{
    return QDBusConnection::sessionBus();
}

bool SystemDesktopActions::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool SystemDesktopActions::showInFolder(const QString &filePath)
{
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(filePath).absolutePath());
    QDBusConnection bus = this->bus();
    if (!fileManagerListens(bus))
        return openUrl(folder);
    // Not waited for: a file manager the bus starts first may take a while.
    // One that answers with an error leaves the folder to be opened.
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManager, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       kFileManager, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(filePath).toString()} << QString();
    auto *answer = new QDBusPendingCallWatcher(bus.asyncCall(call), &m_pendingCalls);
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, answer, [folder](QDBusPendingCallWatcher *done) {
        if (done->isError())
            QDesktopServices::openUrl(folder);
        done->deleteLater();
    });
    return true;
}

void SystemDesktopActions::copyText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

void SystemDesktopActions::copyImage(const QImage &image)
{
    QGuiApplication::clipboard()->setImage(image);
}

QString SystemDesktopActions::chooseSaveFile(QWidget *parent, const QString &suggestedPath)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Picture As"), suggestedPath);
}
