#include "support/sandbox.h"
#include "support/waitfor.h"
#include "ui/desktopactions.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A session bus of the test's own, so no file manager of the machine
// answers and none is started.
class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        QFile config(m_dir.filePath(QStringLiteral("session.conf")));
        if (daemon.isEmpty() || !config.open(QIODevice::WriteOnly))
            return;
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>\n"
                     "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                     "<allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        m_daemon.start(daemon,
                       {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--config-file=") + config.fileName()});
        QDeadlineTimer deadline(10000);
        while (m_daemon.waitForStarted(10000) && !m_daemon.canReadLine() && !deadline.hasExpired()
               && m_daemon.state() == QProcess::Running)
            m_daemon.waitForReadyRead(int(deadline.remainingTime()));
        m_address = m_daemon.readLine().trimmed();
    }
    ~PrivateSessionBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    QByteArray address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QByteArray m_address;
};

// The file manager's side of ShowItems, recording what it was asked.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QStringList shown;

public Q_SLOTS:
    Q_SCRIPTABLE void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown << uris;
    }
};

// The folder that would be opened, instead of a program of the machine,
// and the test's own bus in place of the session bus, which the process
// connects to once, whichever test of the process comes first (the window's
// notifications do), so setting its address here would come too late.
class FolderRecordingDesktop : public SystemDesktopActions
{
public:
    explicit FolderRecordingDesktop(const QByteArray &busAddress)
        : m_bus(QDBusConnection::connectToBus(QString::fromUtf8(busAddress), QStringLiteral("desktop")))
    { }
    ~FolderRecordingDesktop() override { QDBusConnection::disconnectFromBus(QStringLiteral("desktop")); }
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;

protected:
    QDBusConnection bus() const override { return m_bus; }

private:
    QDBusConnection m_bus;
};

TEST(SystemDesktopActions, ShowInFolderAsksTheFileManagerOrElseOpensTheFolder)
{
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()); // the Makefile installs dbus-daemon
    Sandbox sandbox;
    const QString file = sandbox.writeFile(QStringLiteral("pictures/a.jpg"), "x");
    FolderRecordingDesktop desktop(bus.address());

    // No file manager on the bus: the folder is opened.
    EXPECT_TRUE(desktop.showInFolder(file));
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(sandbox.path() + QStringLiteral("/pictures"))});

    // One that takes ShowItems is asked to show the file itself.
    desktop.opened.clear();
    QDBusConnection fileManagerSide =
        QDBusConnection::connectToBus(QString::fromUtf8(bus.address()), QStringLiteral("fm"));
    FakeFileManager fileManager;
    ASSERT_TRUE(fileManagerSide.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                               QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(fileManagerSide.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    EXPECT_TRUE(desktop.showInFolder(file));
    EXPECT_TRUE(waitFor([&] { return !fileManager.shown.isEmpty(); }));
    EXPECT_EQ(fileManager.shown, QStringList{QUrl::fromLocalFile(file).toString()});
    EXPECT_TRUE(desktop.opened.isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
}

} // namespace

#include "desktopactions_test.moc"
