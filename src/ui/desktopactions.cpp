#include "ui/desktopactions.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QUrl>

namespace {
const QString kFileManager = QStringLiteral("org.freedesktop.FileManager1");

// The file manager's own call, which opens the folder with the file
// selected; false without a file manager on the session bus that takes it.
bool fileManagerShows(const QString &filePath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QStringList activatable = bus.interface()->activatableServiceNames().value();
    if (!bus.interface()->isServiceRegistered(kFileManager).value() && !activatable.contains(kFileManager))
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kFileManager, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       kFileManager, QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(filePath).toString()} << QString();
    return bus.call(call, QDBus::Block, 5000).type() == QDBusMessage::ReplyMessage;
}
} // namespace

bool SystemDesktopActions::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool SystemDesktopActions::showInFolder(const QString &filePath)
{
    if (fileManagerShows(filePath))
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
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
