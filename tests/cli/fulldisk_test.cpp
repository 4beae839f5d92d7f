// The program's own folder and its pictures folder on a disk that fills up
// during a run: a small tmpfs, mounted in a mount namespace of the run's
// own (unshare, as the root of a new user namespace), whose contents are
// copied back where they were once the run has ended.

#include "loopbackservers.h"
#include "lumoraprocess.h"
#include "support/picturefiles.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

constexpr int kPictures = 40;

// A page of kPictures noise JPEGs of about 40 KB each.
class PictureSite
{
public:
    PictureSite()
    {
        std::string html = "<html><head><title>Filling</title></head><body>";
        for (int i = 0; i < kPictures; ++i) {
            const std::string name = "/p" + std::to_string(i) + ".jpg";
            html += "<img src=\"" + name.substr(1) + "\">";
            const std::string bytes = FixtureJpeg(200, 150, quint32(100 + i)).toStdString();
            m_bytes += qint64(bytes.size());
            m_server.server().Get(name, [bytes](const httplib::Request &, httplib::Response &response) {
                response.set_content(bytes, "image/jpeg");
            });
        }
        html += "</body></html>";
        m_server.server().Get("/", [html](const httplib::Request &, httplib::Response &response) {
            response.set_content(html, "text/html");
        });
        m_server.start();
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.port()); }
    qint64 pictureBytes() const { return m_bytes; }

private:
    qint64 m_bytes = 0;
    LoopbackHttpServer m_server;
};

struct Events
{
    int saved = 0;
    QJsonObject summary;
};

Events readEvents(const QString &jsonLines)
{
    Events events;
    for (const QString &line : jsonLines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QJsonObject event = QJsonDocument::fromJson(line.toUtf8()).object();
        if (event.value(QStringLiteral("event")) == QStringLiteral("saved"))
            ++events.saved;
        else if (event.value(QStringLiteral("event")) == QStringLiteral("summary"))
            events.summary = event;
    }
    return events;
}

class FullDisk : public ::testing::Test
{
protected:
    QString disk() const { return m_sandbox.path() + QStringLiteral("/disk"); }
    QString pictures() const { return disk() + QStringLiteral("/pictures/full"); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = lumoraEnvironment(m_sandbox);
        env.insert(QStringLiteral("XDG_DATA_HOME"), disk() + QStringLiteral("/data"));
        return env;
    }
    RunResult lumora(const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(LUMORA_BINARY), arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
        return finishLumora(process, 60000);
    }
    // The run on a tmpfs of `bytes` at disk(); what it left there is copied
    // back to disk() on the real disk afterwards.
    RunResult lumoraOnSmallDisk(qint64 bytes, const QStringList &arguments) const
    {
        QDir().mkpath(disk());
        const QString kept = m_sandbox.path() + QStringLiteral("/kept");
        const QString script = QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$DISK\" || exit 99\n"
                                              "mkdir -p \"$DISK/data\"\n"
                                              "\"$@\"; status=$?\n"
                                              "cp -a \"$DISK/.\" \"$KEPT/\" || exit 98\n"
                                              "exit $status\n")
                                   .arg(bytes);
        QDir().mkpath(kept);
        QProcess process;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("DISK"), disk());
        env.insert(QStringLiteral("KEPT"), kept);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("unshare"),
                      QStringList{"--map-root-user", "--mount", "sh", "-c", script, "sh", QStringLiteral(LUMORA_BINARY)}
                          + arguments);
        EXPECT_TRUE(process.waitForStarted(10000));
        const RunResult result = finishLumora(process, 60000);
        // Back where the stores and the history expect it.
        QDir(disk()).removeRecursively();
        EXPECT_TRUE(QDir().rename(kept, disk()));
        return result;
    }
    int files() const { return int(QDir(pictures()).entryList(QDir::Files).size()); }

    Sandbox m_sandbox;
};

TEST_F(FullDisk, TheRunStopsInErrorNamingTheDiskAndCountsWhatIsOnIt)
{
    PictureSite site;
    // Room for the store and about half of the pictures.
    const qint64 room = 512 * 1024 + site.pictureBytes() / 2;
    const RunResult run = lumoraOnSmallDisk(
        room, {"get", site.address(), "-o", disk() + "/pictures", "--subdir", "full", "--threads", "2", "--json"});
    ASSERT_NE(run.exitCode, 99) << "tmpfs could not be mounted: " << qPrintable(run.err);
    ASSERT_NE(run.exitCode, 98) << "the disk's contents could not be kept: " << qPrintable(run.err);

    // An error that says where, and how much room is left there.
    EXPECT_EQ(run.exitCode, 1) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains(QStringLiteral("lumora: error: "))) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains(QStringLiteral(" free on the disk of ") + disk())) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains(QStringLiteral("on an error: "))) << qPrintable(run.err);
    // The store shares the disk: when a group of its writes meets the full
    // disk too (after the picture that stopped the run), that is told as
    // well. Nothing else is.
    for (const QString &line : run.err.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("lumora: warning: "))) {
            EXPECT_TRUE(line.endsWith(QStringLiteral("database or disk is full"))) << qPrintable(run.err);
        }
    }

    // What the closing count says is what the disk, the store and the events hold.
    const Events events = readEvents(run.out);
    const int saved = events.summary.value(QStringLiteral("saved")).toInt(-1);
    EXPECT_EQ(events.summary.value(QStringLiteral("outcome")).toString(), QStringLiteral("error"));
    EXPECT_EQ(events.summary.value(QStringLiteral("exit_status")).toInt(), 1);
    EXPECT_GT(saved, 0);
    EXPECT_LT(saved, kPictures);
    EXPECT_EQ(files(), saved) << QDir(pictures()).entryList(QDir::Files).join(' ').toStdString();
    EXPECT_EQ(events.saved, saved);
    const RunResult rows = lumora({"pictures", "Filling", "--json"});
    ASSERT_EQ(rows.exitCode, 0) << qPrintable(rows.err);
    EXPECT_EQ(int(rows.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()), saved) << qPrintable(rows.out);

    // With room again, continue takes the rest.
    const RunResult continued = lumora({"continue", "Filling", "-o", disk() + "/pictures", "--json"});
    EXPECT_EQ(continued.exitCode, 0) << qPrintable(continued.err);
    EXPECT_EQ(files(), kPictures) << qPrintable(continued.out + continued.err);
    EXPECT_EQ(readEvents(continued.out).saved, kPictures - saved);
}

} // namespace
