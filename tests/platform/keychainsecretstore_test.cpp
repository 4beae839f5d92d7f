#include "platform/keychainsecretstore.h"
#include "support/waitfor.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A private session bus whose keyring service never comes up: the keyring
// library's call gives up on its own after its fixed 25 seconds, long after
// the store stopped waiting for it.
class SlowKeyringBus
{
public:
    SlowKeyringBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !m_dir.isValid())
            return;
        writeFile(QStringLiteral("services/org.freedesktop.secrets.service"),
                  "[D-BUS Service]\nName=org.freedesktop.secrets\nExec=/bin/sleep 40\n");
        writeFile(QStringLiteral("session.conf"),
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>\n"
                  "<servicedir>" + m_dir.path().toUtf8() + "/services</servicedir>\n"
                  "<policy context=\"default\"><allow send_destination=\"*\"/><allow own=\"*\"/></policy>\n"
                  "</busconfig>\n");
        m_daemon.start(daemon, {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                QStringLiteral("--config-file=") + m_dir.filePath(QStringLiteral("session.conf"))});
        if (!m_daemon.waitForStarted(5000))
            return;
        waitFor([this] { m_daemon.waitForReadyRead(10); return m_daemon.canReadLine(); }, 5000);
        m_address = m_daemon.readLine().trimmed();
    }
    ~SlowKeyringBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }
    QByteArray address() const { return m_address; }

private:
    void writeFile(const QString &name, const QByteArray &text)
    {
        QDir(m_dir.path()).mkpath(QFileInfo(m_dir.filePath(name)).path());
        QFile file(m_dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
    }

    QTemporaryDir m_dir;
    QProcess m_daemon;
    QByteArray m_address;
};

// The keyring's late answer must find the job it belongs to still alive:
// the store gives up after its time-out, the job lives on to its end. (The
// answer came into a destroyed job and crashed the program half a minute
// after start on desktops whose keyring service hangs while starting.)
TEST(KeychainSecretStore, ALateKeyringAnswerAfterTheTimeOutIsHarmless)
{
    SlowKeyringBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no dbus-daemon to run a private session bus";
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());

    KeychainSecretStore store(QStringLiteral("LumoraTest"), 300);
    QString secret;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(store.read(QStringLiteral("login_password"), &secret), SecretStore::Result::Unavailable);
    EXPECT_LT(clock.elapsed(), 2000);
    // After one "unavailable" the store answers at once.
    clock.restart();
    EXPECT_EQ(store.write(QStringLiteral("login_password"), QStringLiteral("pw")), SecretStore::Result::Unavailable);
    EXPECT_LT(clock.elapsed(), 100);
    EXPECT_TRUE(secret.isEmpty());

    // Let the keyring library give up and answer the abandoned job.
    waitFor([] { return false; }, 27000);
    SUCCEED();
}

} // namespace
