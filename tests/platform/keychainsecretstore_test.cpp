#include "platform/keychainsecretstore.h"
#include "support/waitfor.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A private session bus whose keyring service hangs while starting until
// the test opens a gate; then it ends without taking its name, and the bus
// answers the waiting call with an error. That answer comes long after the
// store stopped waiting for it, when the test chooses, instead of after the
// keyring library's own 25 seconds.
class SlowKeyringBus
{
public:
    SlowKeyringBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            m_error = "dbus-daemon is not installed";
            return;
        }
        if (!m_dir.isValid()) {
            m_error = "no temporary folder";
            return;
        }
        // The service reads a line from a pipe the test holds open for
        // reading and writing: it waits until the test writes.
        const QByteArray gate = m_dir.filePath(QStringLiteral("gate")).toLocal8Bit();
        if (::mkfifo(gate.constData(), 0600) != 0 || (m_gate = ::open(gate.constData(), O_RDWR | O_CLOEXEC)) < 0) {
            m_error = "cannot make the gate pipe";
            return;
        }
        writeFile(QStringLiteral("service.sh"), "#!/bin/sh\nread line < '" + gate + "'\nexit 1\n");
        QFile::setPermissions(m_dir.filePath(QStringLiteral("service.sh")), QFile::ReadOwner | QFile::ExeOwner);
        writeFile(QStringLiteral("services/org.freedesktop.secrets.service"),
                  "[D-BUS Service]\nName=org.freedesktop.secrets\nExec="
                      + m_dir.filePath(QStringLiteral("service.sh")).toUtf8() + "\n");
        writeFile(QStringLiteral("session.conf"),
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>\n"
                  "<servicedir>"
                      + m_dir.path().toUtf8()
                      + "/services</servicedir>\n"
                        "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/>"
                        "<allow own=\"*\"/></policy>\n"
                        "</busconfig>\n");
        m_daemon.start(daemon,
                       {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--config-file=") + m_dir.filePath(QStringLiteral("session.conf"))});
        if (!m_daemon.waitForStarted(10000)) {
            m_error = "dbus-daemon did not start";
            return;
        }
        QDeadlineTimer deadline(10000);
        while (!m_daemon.canReadLine() && !deadline.hasExpired() && m_daemon.state() == QProcess::Running)
            m_daemon.waitForReadyRead(int(deadline.remainingTime()));
        m_address = m_daemon.readLine().trimmed();
        if (m_address.isEmpty())
            m_error = "dbus-daemon told no address: " + m_daemon.readAllStandardError().toStdString();
    }
    ~SlowKeyringBus()
    {
        openGate(); // a service still waiting ends
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
        if (m_gate >= 0)
            ::close(m_gate);
    }
    QByteArray address() const { return m_address; }
    std::string error() const { return m_error; }

    // Lets every service start that waits, or will wait, end.
    void openGate()
    {
        static const char lines[] = "go\ngo\ngo\ngo\ngo\ngo\ngo\ngo\n";
        if (m_gate >= 0) [[maybe_unused]]
            const auto written = ::write(m_gate, lines, sizeof lines - 1);
    }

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
    int m_gate = -1;
    std::string m_error;
};

// The keyring's late answer must find the job it belongs to still alive:
// the store gives up after its time-out, the job lives on to its end. (The
// answer came into a destroyed job and crashed the program half a minute
// after start on desktops whose keyring service hangs while starting.)
TEST(KeychainSecretStore, ALateKeyringAnswerAfterTheTimeOutIsHarmless)
{
    SlowKeyringBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.error(); // the Makefile installs dbus-daemon
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address());

    KeychainSecretStore store(QStringLiteral("LumoraTest"), 300);
    QString secret;
    // The service is held at the gate: an answer here can only be the
    // store giving up at its time-out.
    EXPECT_EQ(store.read(QStringLiteral("login_password"), &secret), SecretStore::Result::Unavailable);
    // After one "unavailable" the store answers without asking again: no
    // second job waits for the service.
    EXPECT_EQ(store.write(QStringLiteral("login_password"), QStringLiteral("pw")), SecretStore::Result::Unavailable);
    EXPECT_TRUE(secret.isEmpty());
    EXPECT_EQ(KeychainSecretStore::jobsAwaitingLateAnswer(), 1);

    // The service gives up; the abandoned job gets its answer and finishes,
    // its deletion (no event loop runs here to do it) goes through, and
    // nothing else happens to the store.
    bus.openGate();
    ASSERT_TRUE(waitFor([] { return KeychainSecretStore::jobsAwaitingLateAnswer() == 0; }, 20000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(store.read(QStringLiteral("login_password"), &secret), SecretStore::Result::Unavailable);
    EXPECT_TRUE(secret.isEmpty());
}

} // namespace
