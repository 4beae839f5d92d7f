// The command line against a real web server: nginx serves a fixture site
// made here, the built lumora program crawls it in a sandboxed workspace,
// and the files, store rows, his.dat and exit statuses are checked.

#include "platform/registry.h"
#include "search/steps/crawlstate.h"
#include "settings/complementencoding.h"
#include "settings/loginrecord.h"
#include "settings/settingsstore.h"
#include "store/parameterrecord.h"
#include "store/searchstore.h"
#include "settings/settingsrecords.h"
#include "loopbackservers.h"
#include "lumoraprocess.h"
#include "nginxserver.h"
#include "support/gate.h"
#include "support/picturefiles.h"
#include "support/sandbox.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <csignal>
#include <map>
#include <memory>

namespace {
struct SiteFile
{
    QString path;
    QByteArray bytes;
};

// Three depths below the start page, and a fourth the crawl must not reach.
std::vector<SiteFile> siteFiles(int offsitePort)
{
    const QByteArray away = "http://127.0.0.2:" + QByteArray::number(offsitePort);
    return {
        {"index.html",
         "<html><head><title>Fixture Home</title></head><body>\n"
         "<a href=\"pics/big1.jpg\"><img src=\"thumbs/t1.jpg\"></a>\n"
         "<a href=\"pics/big2.png\"><img src=\"thumbs/t2.png\"></a>\n"
         "<a href=\"pics/big3.gif\"><img src=\"thumbs/t3.gif\"></a>\n"
         "<a href=\"level2/page2.html\">More</a>\n"
         "<a href=\""
             + away + "/away.html\">Elsewhere</a> <img src=\"" + away
             + "/away.jpg\">\n"
               "</body></html>\n"},
        {"thumbs/t1.jpg", FixtureJpeg(40, 30, 1)},
        {"thumbs/t2.png", fixturePng(32, 24, 2)},
        {"thumbs/t3.gif", fixtureGif(40, 30, 3)},
        {"pics/big1.jpg", FixtureJpeg(300, 200, 4)},
        {"pics/big2.png", fixturePng(120, 90, 5)},
        {"pics/big3.gif", fixtureGif(160, 120, 6)},
        {"level2/page2.html",
         "<html><body><img src=\"photo1.jpg\"> <img src=\"photo2.png\"> <img src=\"anim.gif\">\n"
         "<a href=\"level3/page3.html\">Deeper</a></body></html>\n"},
        {"level2/photo1.jpg", FixtureJpeg(200, 150, 7)},
        {"level2/photo2.png", fixturePng(90, 80, 8)},
        {"level2/anim.gif", fixtureGif(110, 110, 9)},
        {"level2/level3/page3.html",
         "<html><head><title>Third</title></head><body><img src=\"deep.jpg\">\n"
         "<a href=\"level4/page4.html\">Too deep</a></body></html>\n"},
        {"level2/level3/deep.jpg", FixtureJpeg(250, 180, 10)},
        {"level2/level3/level4/page4.html", "<html><body><img src=\"deep4.jpg\"></body></html>\n"},
        {"level2/level3/level4/deep4.jpg", FixtureJpeg(100, 100, 11)},
        // Not linked from the start page: a thumbnail whose link leads to a page.
        {"gallery.html",
         "<html><head><title>Gallery</title></head><body>\n"
         "<a href=\"level2/page2.html\"><img src=\"thumbs/t4.jpg\"></a></body></html>\n"},
        {"thumbs/t4.jpg", FixtureJpeg(40, 30, 12)},
        // Not linked either: one picture under two addresses.
        {"copies/index.html",
         "<html><head><title>Copies</title></head><body>\n"
         "<img src=\"one.jpg\"> <img src=\"two.jpg\"></body></html>\n"},
        {"copies/one.jpg", FixtureJpeg(60, 40, 13)},
        // Not linked either: a picture outside any link beside two
        // thumbnails, one of whose big pictures is far larger.
        {"mixed.html",
         "<html><head><title>Mixed</title></head><body>\n"
         "<img src=\"thumbs/own.jpg\">\n"
         "<a href=\"pics/big1.jpg\"><img src=\"thumbs/t1.jpg\"></a>\n"
         "<a href=\"pics/huge.jpg\"><img src=\"thumbs/t5.jpg\"></a></body></html>\n"},
        {"thumbs/own.jpg", FixtureJpeg(50, 40, 15)},
        {"thumbs/t5.jpg", FixtureJpeg(40, 30, 16)},
        {"pics/huge.jpg", FixtureJpeg(1600, 1200, 17)},
        {"copies/two.jpg", FixtureJpeg(60, 40, 13)},
        // Not linked either: a gallery whose thumbnails run and big run can
        // each be held, behind the upstream, until they are killed.
        {"held.html",
         "<html><head><title>Held</title></head><body>\n"
         "<a href=\"level2/level3/bighold/slide.html\"><img src=\"thumbs/t6.jpg\"></a>\n"
         "<a href=\"pics/big1.jpg\"><img src=\"level2/level3/t7.jpg\"></a></body></html>\n"},
        {"thumbs/t6.jpg", FixtureJpeg(40, 30, 18)},
        // Not linked either: a thumbnail that leads back to its own gallery.
        {"home.html",
         "<html><head><title>Home</title></head><body><img src=\"thumbs/own.jpg\">\n"
         "<a href=\"home.html\"><img src=\"thumbs/t1.jpg\"></a>\n"
         "<a href=\"pics/big2.png\"><img src=\"thumbs/t2.png\"></a></body></html>\n"},
        {"level2/level3/t7.jpg", FixtureJpeg(40, 30, 19)},
        {"level2/level3/bighold/slide.html",
         "<html><body><a href=\"../../../held.html\">Index</a> <img src=\"../../../pics/huge.jpg\"></body></html>\n"},
    };
}

// The site's folder served on 127.0.0.1 behind a gate. nginx passes it the
// third depth (kHeldPrefix) on its upstreaming port, so a run there cannot
// end before the test opens the gate.
const QString kHeldPrefix = QStringLiteral("/level2/level3/");

class HeldUpstream
{
public:
    explicit HeldUpstream(const QString &root)
    {
        m_server.server().set_mount_point("/", root.toStdString());
        m_server.server().set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &) {
            (request.path.find(kBigHold) != std::string::npos ? m_bigGate : m_gate).pass();
            return httplib::Server::HandlerResponse::Unhandled; // on to the folder
        });
        m_server.start();
    }
    // Opened first, so the server's held threads can end.
    ~HeldUpstream()
    {
        m_gate.open();
        m_bigGate.open();
    }
    int port() const { return m_server.port(); }
    Gate &gate() { return m_gate; }
    // Holds the paths with kBigHold in them, apart from the others.
    Gate &bigGate() { return m_bigGate; }
    static constexpr const char *kBigHold = "/bighold/";

private:
    Gate m_gate;
    Gate m_bigGate;
    LoopbackHttpServer m_server;
};

// What a crawl to depth 3 of index.html within the site keeps.
const QStringList kDepthThreeSet = {"anim.gif",   "big1.jpg",   "big2.png", "big3.gif", "deep.jpg",
                                    "photo1.jpg", "photo2.png", "t1.jpg",   "t2.png",   "t3.gif"};

// The exit status of a run whose every address ended, some failed: the
// fixture site links a picture on a host nobody serves.
constexpr int kSomeFailed = 4;

class EndToEnd : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_site = std::make_unique<QTemporaryDir>();
        s_upstream = std::make_unique<HeldUpstream>(s_site->path());
        s_server = std::make_unique<NginxServer>(s_site->path(), kHeldPrefix, s_upstream->port());
        QString error;
        // The site names its server's port in the off-site link, so the
        // server is set up first and the files after.
        s_ready = s_server->start(error);
        s_error = error;
        if (!s_ready)
            return;
        for (const SiteFile &file : siteFiles(s_server->port())) {
            const QString path = s_site->filePath(file.path);
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(file.bytes) != file.bytes.size()) {
                s_ready = false;
                s_error = QStringLiteral("cannot write the site file ") + path;
            }
            s_files.insert(QFileInfo(path).fileName(), file.bytes);
        }
    }
    static void TearDownTestSuite()
    {
        s_server.reset();
        s_upstream.reset();
        s_site.reset();
    }

    // The Makefile installs nginx: a server that does not come up is a
    // failure, not a reason to skip.
    void SetUp() override
    {
        ASSERT_TRUE(s_ready) << qPrintable(s_error);
        // The server and its gates serve every test of the binary: each
        // test starts with them shut and reads only its own requests.
        s_upstream->gate().close();
        s_upstream->bigGate().close();
        m_logStart = QFileInfo(s_server->accessLog()).size();
    }

    // The server's log lines of this test's requests.
    QByteArray requestsOfThisTest() const
    {
        QFile log(s_server->accessLog());
        if (!log.open(QIODevice::ReadOnly) || !log.seek(m_logStart))
            return {};
        return log.readAll();
    }

    QString url(const QString &path, bool upstreaming = false) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2")
            .arg(upstreaming ? s_server->upstreamingPort() : s_server->port())
            .arg(path);
    }
    QString workspace() const { return m_sandbox.dataHome() + QStringLiteral("/Brackwell/Lumora/srl/"); }
    // A new settings file saves into the desktop's Pictures folder.
    QString picturesDir(const QString &subdir) const
    {
        return m_sandbox.picturesHome() + QStringLiteral("/Lumora/") + subdir;
    }
    QString registryPath() const { return m_sandbox.configHome() + QStringLiteral("/Brackwell/Lumora/registry.conf"); }
    QByteArray setting(const char *name) const
    {
        return Registry(registryPath()).value(SettingsStore::kSettingsKey, QString::fromLatin1(name));
    }
    QString storePath(const QString &name) const { return workspace() + QStringLiteral("mysearch/") + name + ".dat"; }

    void startLumora(QProcess &process, const QStringList &arguments) const
    {
        startLumoraProcess(process, m_sandbox, arguments);
        ASSERT_EQ(process.state(), QProcess::Running);
    }

    static RunResult finish(QProcess &process, int timeoutMs) { return finishLumora(process, timeoutMs); }

    RunResult lumora(const QStringList &arguments, int timeoutMs = 60000) const
    {
        QProcess process;
        startLumora(process, arguments);
        return finish(process, timeoutMs);
    }

    QStringList savedFiles(const QString &subdir) const
    {
        return QDir(picturesDir(subdir)).entryList(QDir::Files, QDir::Name);
    }

    // Every saved file is the served file, byte for byte.
    void expectSameBytes(const QString &subdir) const
    {
        for (const QString &name : savedFiles(subdir)) {
            QFile file(picturesDir(subdir) + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), s_files.value(name)) << qPrintable(name);
        }
    }

    struct StoreCounts
    {
        qint64 pictures = -1, waitingPictures = -1, waitingPages = -1, fetchedPages = -1;
    };
    StoreCounts storeCounts(const QString &name) const
    {
        StoreCounts counts;
        SearchStore store;
        store.openSearchStore(storePath(name));
        counts.pictures = store.pictureCount();
        counts.waitingPictures = store.waitingPictureCount();
        counts.waitingPages = store.waitingPageCount();
        counts.fetchedPages = store.recordCount(StoreTable::FetchedPages);
        store.closeSearchStore();
        return counts;
    }

    // The line of `lumora searches` for a search: name, mode, state, counters...
    QStringList searchLine(const QString &name) const
    {
        const RunResult result = lumora({"searches"});
        for (const QString &line : result.out.split('\n')) {
            const QStringList fields = line.split('\t');
            if (fields.value(0) == name)
                return fields;
        }
        return {};
    }

    QString hisDat() const
    {
        QFile file(workspace() + QStringLiteral("mysearch/his.dat"));
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll());
    }

    Sandbox m_sandbox;
    qint64 m_logStart = 0;

    static inline std::unique_ptr<QTemporaryDir> s_site;
    static inline std::unique_ptr<HeldUpstream> s_upstream;
    static inline std::unique_ptr<NginxServer> s_server;
    static inline QMap<QString, QByteArray> s_files;
    static inline bool s_ready = false;
    static inline QString s_error;
};

TEST_F(EndToEnd, GetSavesExactlyThePicturesOfThreeDepthsWithinTheSite)
{
    // Pages of the start site only is a new settings file's default.
    const RunResult run =
        lumora({"get", url("index.html"), "--depth", "3", "--original-names", "--subdir", "any", "--quiet"});
    ASSERT_EQ(run.exitCode, kSomeFailed) << qPrintable(run.err);
    // "Within the site" holds for pages; the off-site picture is tried and fails.
    EXPECT_TRUE(run.out.contains("finished \"Fixture Home\": 10 saved, 1 failed")) << qPrintable(run.out);

    EXPECT_EQ(savedFiles("any"), kDepthThreeSet);
    expectSameBytes("any");

    const StoreCounts counts = storeCounts("Fixture Home");
    EXPECT_EQ(counts.pictures, 10);
    EXPECT_EQ(counts.waitingPictures, 0);
    EXPECT_EQ(counts.waitingPages, 0);
    EXPECT_EQ(counts.fetchedPages, 3); // the start page, page2 and page3; page4 not fetched
    EXPECT_TRUE(hisDat().contains("Fixture Home"));
    EXPECT_EQ(searchLine("Fixture Home").mid(1, 3), (QStringList{"any", "finished", "0:0->10:1"}));

    const QByteArray requests = requestsOfThisTest();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_FALSE(requests.contains("page4.html"));
    EXPECT_FALSE(requests.contains("deep4.jpg"));

    // The pages came compressed (nginx's gzip ratio is "-" for an answer sent
    // as it is), the pictures as they are, and the requests shared their
    // connections: at most one per slot.
    QSet<QByteArray> connections;
    int pages = 0;
    for (const QByteArray &line : requests.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype at = line.indexOf(" connection=");
        ASSERT_GE(at, 0) << line.constData();
        connections.insert(line.mid(at + 12, line.indexOf(' ', at + 12) - at - 12));
        const bool compressed = !line.endsWith("gzip=-");
        if (line.contains(".html HTTP/")) {
            ++pages;
            EXPECT_TRUE(compressed) << line.constData();
        } else if (line.contains(".jpg HTTP/") || line.contains(".png HTTP/") || line.contains(".gif HTTP/")) {
            EXPECT_FALSE(compressed) << line.constData();
        }
    }
    EXPECT_EQ(pages, 3);
    EXPECT_LE(connections.size(), 6) << requests.constData();
}

TEST_F(EndToEnd, EqualBytesAreSavedOnceAndCountedApartUnlessKept)
{
    const RunResult run = lumora({"get", url("copies/index.html"), "--depth", "1", "--subdir", "once", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains("finished \"Copies\": 1 saved, 0 failed, 1 duplicate (0:0->1:0 dup:1)"))
        << qPrintable(run.out);
    EXPECT_EQ(savedFiles("once").size(), 1);
    EXPECT_EQ(searchLine("Copies").value(3), QStringLiteral("0:0->1:0 dup:1"));

    const RunResult kept =
        lumora({"get", url("copies/index.html"), "--depth", "1", "--subdir", "both", "--keep-duplicates", "--quiet"});
    ASSERT_EQ(kept.exitCode, 0) << qPrintable(kept.err);
    EXPECT_TRUE(kept.out.contains("finished \"Copies(2)\": 2 saved, 0 failed (0:0->2:0)")) << qPrintable(kept.out);
    EXPECT_EQ(savedFiles("both").size(), 2);
}

TEST_F(EndToEnd, OffSiteAddressesFailWithoutStoppingTheSearch)
{
    // Pictures are taken from any host, also while pages stay on the start
    // site: the off-site picture is tried, and nothing serves it.
    const RunResult run =
        lumora({"get", url("index.html"), "--depth", "1", "--original-names", "--subdir", "all", "--quiet"});
    ASSERT_EQ(run.exitCode, kSomeFailed) << qPrintable(run.err);
    EXPECT_EQ(savedFiles("all"), (QStringList{"big1.jpg", "big2.png", "big3.gif", "t1.jpg", "t2.png", "t3.gif"}));
    EXPECT_TRUE(run.out.contains("6 saved, 1 failed")) << qPrintable(run.out);

    // Why it failed is kept: one line, address then reason.
    const RunResult failures = lumora({"failures", "Fixture Home"});
    ASSERT_EQ(failures.exitCode, 0) << qPrintable(failures.err);
    const QStringList lines = failures.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << qPrintable(failures.out);
    const QStringList fields = lines[0].split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 2) << qPrintable(lines[0]);
    EXPECT_TRUE(fields[0].startsWith(QStringLiteral("http"))) << qPrintable(lines[0]);
    EXPECT_FALSE(fields[0].contains(url("index.html"))) << qPrintable(lines[0]);
    EXPECT_TRUE(fields[1].startsWith(QStringLiteral("transfer failed"))) << qPrintable(lines[0]);
}

TEST_F(EndToEnd, TheClosingLinesSayWhatTheFiltersSkippedAndWhereThePicturesAre)
{
    qsizetype heavier = 0;
    for (const char *name : {"big1.jpg", "big2.png", "t1.jpg", "t2.png"})
        heavier += s_files.value(QString::fromLatin1(name)).size() > 1024 ? 1 : 0;
    ASSERT_GT(heavier, 0);

    const RunResult run = lumora(
        {"get", url("index.html"), "--depth", "1", "--no-gif", "--max-size", "1", "--subdir", "sized", "--quiet"});
    ASSERT_EQ(run.exitCode, kSomeFailed) << qPrintable(run.err);
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const qsizetype closing = lines.indexOf(QRegularExpression(QStringLiteral("finished .*")));
    ASSERT_GE(closing, 0) << qPrintable(run.out);
    EXPECT_EQ(lines.mid(closing + 1),
              (QStringList{
                  "skipped by the filters:", QStringLiteral("  %1 larger than the 1 KB limit: --max-size").arg(heavier),
                  "  2 of a picture type switched off: the saved types, or leave out --no-jpg and the like",
                  "pictures in: " + picturesDir("sized") + "/"}))
        << qPrintable(run.out);
}

TEST_F(EndToEnd, ALoginInTheStartAddressIsNeverPrintedNorKept)
{
    QString withLogin = url("copies/index.html");
    withLogin.insert(withLogin.indexOf(QLatin1String("//")) + 2, QLatin1String("ann:s3cret@"));
    const RunResult run = lumora({"get", withLogin, "--depth", "1", "--subdir", "login"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_FALSE(run.out.contains("s3cret") || run.err.contains("s3cret")) << qPrintable(run.out + run.err);
    EXPECT_EQ(searchLine("Copies").value(5), url("copies/index.html"));
    for (const QStringList &listing : {QStringList{"searches"}, QStringList{"pictures", "Copies"}}) {
        const RunResult shown = lumora(listing);
        EXPECT_FALSE(shown.out.contains("s3cret")) << qPrintable(shown.out);
    }
    EXPECT_FALSE(hisDat().contains("s3cret"));
}

TEST_F(EndToEnd, PageWithoutTitleNamesTheSearchAfterItsAddress)
{
    const RunResult run = lumora({"get", url("level2/page2.html"), "--depth", "1", "--subdir", "untitled", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    const QString name = QUrl(url("level2/page2.html")).host() + QLatin1String(" page2.html");
    EXPECT_EQ(searchLine(name).mid(1, 2), (QStringList{"any", "finished"}));
    EXPECT_EQ(savedFiles("untitled").size(), 3);
    EXPECT_TRUE(QFile::exists(storePath(name)));
    // The stand-in it had until its page was read is gone.
    EXPECT_FALSE(QFile::exists(storePath("None")));
}

TEST_F(EndToEnd, ThumbnailsTickedThenTheirBigPictures)
{
    RunResult run =
        lumora({"thumbs", url("index.html"), "--depth", "1", "--original-names", "--subdir", "th", "--quiet"});
    ASSERT_EQ(run.exitCode, kSomeFailed) << qPrintable(run.err);
    EXPECT_EQ(savedFiles("th"), (QStringList{"t1.jpg", "t2.png", "t3.gif"}));
    EXPECT_EQ(searchLine("Fixture Home").mid(1, 2), (QStringList{"thumbs", "finished"}));
    {
        // The run's thumbnail filters (10 KB at most) are not the search's:
        // its record keeps the user's minimum size, which opening it restores.
        SearchStore store;
        store.openSearchStore(storePath("Fixture Home"));
        const std::optional<QByteArray> record = store.loadParameterRecord();
        ASSERT_TRUE(record.has_value());
        SearchExtras extras;
        RunRecord run;
        SearchParameters parameters;
        readParameterRecord(*record, extras, run, parameters);
        EXPECT_EQ(parameters.minPictureSize, SearchParameters().minPictureSize);
        EXPECT_TRUE(extras.thumbnailsMode);
    }

    run = lumora({"tick", "Fixture Home", "--row", "1", "--row", "3"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(run.out.trimmed(), "2 of 3 pictures ticked");

    run = lumora({"pictures", "Fixture Home", "--checked"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    QStringList wanted;
    for (const QString &line : run.out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split('\t');
        ASSERT_EQ(fields.size(), 8) << qPrintable(line);
        EXPECT_EQ(fields[1], "x");
        EXPECT_TRUE(fields[5].endsWith(u'.' + fields[2])) << qPrintable(line); // the type names the file's
        // The pair: the link's target, a big picture of pics/.
        const QString pair = fields[7].section('|', 0, 0);
        EXPECT_TRUE(pair.startsWith(url("pics/"))) << qPrintable(pair);
        wanted.append(pair.section('/', -1));
    }
    ASSERT_EQ(wanted.size(), 2);
    wanted.sort();

    // The search's figures are its ledger's over every run: the thumbnails'
    // failed off-site picture still counts.
    run = lumora({"big", "Fixture Home", "--quiet"});
    ASSERT_EQ(run.exitCode, kSomeFailed) << qPrintable(run.err) << qPrintable(run.out);
    // The ticked thumbnails made way for their big pictures (isdeletepic);
    // the one not ticked stays.
    const QStringList files = savedFiles("th");
    EXPECT_EQ(files.size(), 3) << qPrintable(files.join(' '));
    for (const QString &name : wanted)
        EXPECT_TRUE(files.contains(name)) << qPrintable(name);
    EXPECT_EQ(files.filter(QRegularExpression("^t[123]\\.")).size(), 1) << qPrintable(files.join(' '));
    expectSameBytes("th");
    const StoreCounts counts = storeCounts("Fixture Home");
    EXPECT_EQ(counts.pictures, 3);
    EXPECT_EQ(counts.waitingPictures, 0);
    EXPECT_EQ(searchLine("Fixture Home").mid(1, 2), (QStringList{"big", "finished"}));
}

TEST_F(EndToEnd, BigFollowsAThumbnailsPageUnlessTheExtendedDepthOfItsRunIsZero)
{
    // (Depth 2: at depth 1 the link to a page, and so the thumbnail, is not
    // reported.)
    RunResult run = lumora({"thumbs", url("gallery.html"), "--depth", "2", "--subdir", "gallery", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    ASSERT_EQ(lumora({"tick", "Gallery", "--all"}).exitCode, 0);
    const QStringList before = savedFiles("gallery");
    ASSERT_EQ(before.size(), 1);

    // Told at big time, the depth of that run counts: 0 queues nothing and
    // changes nothing.
    run = lumora({"big", "Gallery", "--extended-depth", "0", "--quiet"}, 30000);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.err.contains("Nothing to fetch")) << qPrintable(run.err);
    EXPECT_EQ(savedFiles("gallery"), before);
    EXPECT_EQ(storeCounts("Gallery").pictures, 1);
    EXPECT_EQ(lumora({"pictures", "Gallery", "--checked"}).out.count('\n'), 1);

    // By default the page the thumbnail links is read, and its one picture
    // (the first of three the page gives no size) takes the thumbnail's place;
    // the page's other pictures and links are not followed.
    run = lumora({"big", "Gallery", "--original-names", "--quiet"}, 30000);
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err) << qPrintable(run.out);
    EXPECT_EQ(savedFiles("gallery"), QStringList{"photo1.jpg"});
    expectSameBytes("gallery");
    EXPECT_EQ(storeCounts("Gallery").fetchedPages, 1);
}

TEST_F(EndToEnd, AThumbnailLeadingBackToItsGalleryTakesNoOtherThumbnailsPictureAndStays)
{
    RunResult run =
        lumora({"thumbs", url("home.html"), "--depth", "2", "--original-names", "--subdir", "home", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    ASSERT_EQ(savedFiles("home"), (QStringList{"own.jpg", "t1.jpg", "t2.png"}));
    ASSERT_EQ(lumora({"tick", "Home", "--all"}).exitCode, 0);
    run = lumora({"big", "Home", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err) << qPrintable(run.out);
    // The gallery behind t1 shows only the search's own pictures and t2's
    // big picture: t1 finds nothing there and keeps its place, ticked.
    EXPECT_EQ(savedFiles("home"), (QStringList{"big2.png", "own.jpg", "t1.jpg"}));
    expectSameBytes("home");
    run = lumora({"pictures", "Home", "--checked"});
    EXPECT_EQ(run.out.count('\n'), 1) << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains("t1.jpg")) << qPrintable(run.out);
}

TEST_F(EndToEnd, KilledThumbnailsAndBigRunsContinueAsWhatTheyWereWithTheUsersFilters)
{
    const auto recordOf = [this](const QString &name) {
        SearchStore store;
        store.openSearchStore(storePath(name));
        const std::optional<QByteArray> text = store.loadParameterRecord();
        store.closeSearchStore();
        struct
        {
            SearchExtras extras;
            RunRecord run;
            SearchParameters parameters;
        } record;
        if (text)
            readParameterRecord(*text, record.extras, record.run, record.parameters);
        return record;
    };
    const auto killWhenHeld = [](QProcess &process, Gate &gate) {
        ASSERT_TRUE(waitFor([&] { return gate.held() >= 1 || process.state() != QProcess::Running; }, 30000));
        ASSERT_EQ(process.state(), QProcess::Running) << qPrintable(QString::fromUtf8(process.readAllStandardError()));
        ::kill(pid_t(process.processId()), SIGKILL);
        ASSERT_TRUE(process.waitForFinished(30000));
    };

    // The user's filters for this run: 1 KB and 50 pixels at least. A
    // thumbnail is smaller, and is taken all the same.
    QProcess thumbs;
    startLumora(thumbs,
                {"thumbs", url("held.html", true), "--depth", "2", "--min-size", "1", "--min-width", "50",
                 "--original-names", "--subdir", "held"});
    killWhenHeld(thumbs, s_upstream->gate());
    {
        const auto record = recordOf("Held");
        EXPECT_TRUE(record.extras.thumbnailsMode);
        EXPECT_EQ(record.parameters.minPictureSize, 1);
        EXPECT_EQ(record.parameters.minWidth, 50);
    }
    s_upstream->gate().open();
    RunResult run = lumora({"continue", "Held", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err) << qPrintable(run.out);
    EXPECT_EQ(savedFiles("held"), (QStringList{"t6.jpg", "t7.jpg"}));
    ASSERT_EQ(lumora({"tick", "Held", "--all"}).exitCode, 0);

    // Killed while the page behind t6 is held, the big run continues as one:
    // the photo that page shows is far above what a thumbnail may weigh.
    QProcess big;
    startLumora(big, {"big", "Held"});
    killWhenHeld(big, s_upstream->bigGate());
    {
        const auto record = recordOf("Held");
        EXPECT_EQ(record.run.searchMode, SearchKind::BigPictures);
        EXPECT_EQ(record.parameters.minPictureSize, 1);
        EXPECT_EQ(record.parameters.minWidth, 50);
    }
    s_upstream->bigGate().open();
    run = lumora({"continue", "Held", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err) << qPrintable(run.out);
    EXPECT_EQ(savedFiles("held"), (QStringList{"big1.jpg", "huge.jpg"}));
    expectSameBytes("held");
    EXPECT_EQ(storeCounts("Held").pictures, 2);
    // The search's figures are its rows: two pictures, none failed.
    EXPECT_EQ(searchLine("Held").value(3), "0:0->2:0");
}

TEST_F(EndToEnd, BigKeepsPicturesOutsideLinksAndEveryThumbnailWhoseBigPictureWasNotSaved)
{
    RunResult run =
        lumora({"thumbs", url("mixed.html"), "--depth", "1", "--original-names", "--subdir", "mixed", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    ASSERT_EQ(savedFiles("mixed"), (QStringList{"own.jpg", "t1.jpg", "t5.jpg"}));

    // The picture outside a link is its own big picture: never ticked.
    run = lumora({"tick", "Mixed", "--all"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.out.startsWith("2 of 3 pictures ticked\n")) << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains("1 picture(s) not inside a link were not ticked")) << qPrintable(run.out);

    // The size limit refuses huge.jpg: its thumbnail stays, ticked.
    const qint64 hugeKb = s_files.value("huge.jpg").size() / 1024;
    ASSERT_GT(hugeKb, 2);
    run = lumora({"big", "Mixed", "--quiet", "--max-size", QString::number(hugeKb - 1)});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err) << qPrintable(run.out);
    EXPECT_EQ(savedFiles("mixed"), (QStringList{"big1.jpg", "own.jpg", "t5.jpg"}));
    expectSameBytes("mixed");
    // Nothing was asked for the placeholder of the picture outside a link.
    const QString failures = lumora({"failures", "Mixed"}).out;
    EXPECT_FALSE(failures.contains("/*")) << qPrintable(failures);
    EXPECT_TRUE(failures.contains("huge.jpg")) << qPrintable(failures);
    run = lumora({"pictures", "Mixed", "--checked"});
    EXPECT_EQ(run.out.count('\n'), 1) << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains("t5.jpg")) << qPrintable(run.out);

    // Run again without the limit, the thumbnail gives way at last; the
    // search keeps its name and its refusal is not listed any more.
    run = lumora({"big", "Mixed"});
    EXPECT_FALSE(run.err.contains("Must select")) << qPrintable(run.err);
    EXPECT_TRUE(run.out.contains("finished \"Mixed\": 3 saved, 0 failed")) << qPrintable(run.out);
    EXPECT_EQ(savedFiles("mixed"), (QStringList{"big1.jpg", "huge.jpg", "own.jpg"}));
    expectSameBytes("mixed");
    EXPECT_EQ(lumora({"failures", "Mixed"}).out, QString());
    // A third run finds nothing ticked, and says so.
    run = lumora({"big", "Mixed", "--quiet"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(savedFiles("mixed"), (QStringList{"big1.jpg", "huge.jpg", "own.jpg"}));
}

TEST_F(EndToEnd, SubstringQuestionIsAnsweredByTheOption)
{
    // The phrase is not on the start page: No (the default) ends the search
    // at once; --clear-substrings-if-missing crawls the whole page.
    RunResult run =
        lumora({"get", url("index.html"), "--depth", "1", "--substrings", "NotOnThePage", "--subdir", "no", "--quiet"});
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("The substrings may not belong to the current URL. Do you want to clear them? -> No"))
        << qPrintable(run.err);
    EXPECT_TRUE(savedFiles("no").isEmpty());

    run = lumora({"get", url("index.html"), "--depth", "1", "--substrings", "NotOnThePage",
                  "--clear-substrings-if-missing", "--original-names", "--subdir", "yes", "--quiet"});
    EXPECT_EQ(run.exitCode, kSomeFailed) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("-> Yes")) << qPrintable(run.err);
    // A search with substrings runs at least to depth 2.
    EXPECT_EQ(savedFiles("yes").size(), 9);
}

// The depth that substrings raise is saved; the other options of that run
// are not, without --save.
TEST_F(EndToEnd, SubstringsSaveTheRaisedDepthOnlyAndRunOptionsStayRunOnly)
{
    {
        Registry registry(registryPath());
        registry.setValue(SettingsStore::kSettingsKey, QStringLiteral("max_level"), "1");
    }
    const RunResult run =
        lumora({"get", url("index.html"), "--substrings", "NotOnThePage", "--clear-substrings-if-missing", "--min-size",
                "1", "--threads", "3", "--no-gif", "--subdir", "runonly", "--quiet"});
    EXPECT_EQ(run.exitCode, 4) << qPrintable(run.err); // the off-site picture fails
    EXPECT_TRUE(run.err.contains("-> Yes")) << qPrintable(run.err);
    EXPECT_EQ(setting("max_level"), "2");
    EXPECT_EQ(setting("size"), "0");
    EXPECT_EQ(setting("thread_num"), "6");
    EXPECT_EQ(setting("gif"), "1");
    EXPECT_EQ(setting("subdirectory"), "");
}

// --output sends the pictures of one run elsewhere; with --save the folder
// stays for the next runs.
TEST_F(EndToEnd, OutputChoosesThePicturesFolderForTheRunOrWithSaveForGood)
{
    const QString defaultFolder = m_sandbox.picturesHome() + QStringLiteral("/Lumora");
    const QString chosen = m_sandbox.path() + QStringLiteral("/chosen");
    RunResult run = lumora({"get", url("index.html"), "--depth", "1", "-o", chosen, "--subdir", "out", "--quiet"});
    ASSERT_EQ(run.exitCode, 4) << qPrintable(run.err); // the off-site picture fails
    EXPECT_FALSE(QDir(chosen + QStringLiteral("/out")).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(defaultFolder + QStringLiteral("/out")));
    EXPECT_EQ(setting("root_directory"), defaultFolder.toUtf8());

    run =
        lumora({"get", url("index.html"), "--depth", "1", "--output", chosen, "--subdir", "kept", "--save", "--quiet"});
    ASSERT_EQ(run.exitCode, 4) << qPrintable(run.err);
    EXPECT_EQ(setting("root_directory"), chosen.toUtf8());
}

TEST_F(EndToEnd, InterruptedRunContinuesToTheSameSetAndLocksOutASecondProgram)
{
    QProcess first;
    startLumora(
        first,
        {"get", url("index.html", true), "--depth", "3", "--original-names", "--threads", "2", "--subdir", "held"});
    // Interrupt once the run has asked for the third depth, which is held:
    // the search has its name and cannot have ended.
    Gate &gate = s_upstream->gate();
    ASSERT_TRUE(waitFor([&] { return gate.held() >= 1 || first.state() != QProcess::Running; }, 30000));
    ASSERT_EQ(first.state(), QProcess::Running) << qPrintable(QString::fromUtf8(first.readAllStandardError()));
    ASSERT_LT(savedFiles("held").size(), kDepthThreeSet.size());

    const RunResult refused = lumora({"get", url("index.html"), "--subdir", "other", "--quiet"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("Another Lumora program is running a search")) << qPrintable(refused.err);
    EXPECT_TRUE(savedFiles("other").isEmpty());

    ::kill(pid_t(first.processId()), SIGINT);
    const RunResult stopped = finish(first, 30000);
    ASSERT_EQ(stopped.exitCode, 130) << qPrintable(stopped.err);
    EXPECT_TRUE(stopped.out.contains("lumora continue 'Fixture Home'")) << qPrintable(stopped.out);
    const StoreCounts waiting = storeCounts("Fixture Home");
    EXPECT_GT(waiting.waitingPictures + waiting.waitingPages, 0);
    EXPECT_EQ(searchLine("Fixture Home").value(2), "stopped");

    // A continued search is "stopped" in the history file while it runs;
    // the held requests of the interrupted run still wait at the gate.
    const int heldBefore = gate.held();
    QProcess second;
    startLumora(second, {"continue", "Fixture Home", "--quiet"});
    ASSERT_TRUE(waitFor([&] { return gate.held() > heldBefore || second.state() != QProcess::Running; }, 30000));
    EXPECT_EQ(searchLine("Fixture Home").value(2), "running");
    gate.open();
    const RunResult continued = finish(second, 120000);
    ASSERT_EQ(continued.exitCode, kSomeFailed) << qPrintable(continued.err);
    // Nothing lost, nothing fetched twice (a second copy would be "a(2).jpg").
    EXPECT_EQ(savedFiles("held"), kDepthThreeSet);
    expectSameBytes("held");
    const StoreCounts counts = storeCounts("Fixture Home");
    EXPECT_EQ(counts.pictures, 10);
    EXPECT_EQ(counts.waitingPictures + counts.waitingPages, 0);
    EXPECT_EQ(searchLine("Fixture Home").value(2), "finished");
}

TEST_F(EndToEnd, EachSearchSavesIntoASubfolderNamedAfterIt)
{
    const RunResult home = lumora({"get", url("index.html"), "--depth", "1", "--original-names", "--quiet"});
    ASSERT_EQ(home.exitCode, kSomeFailed) << qPrintable(home.err);
    const RunResult copies =
        lumora({"get", url("copies/index.html"), "--depth", "1", "--keep-duplicates", "--original-names", "--quiet"});
    ASSERT_EQ(copies.exitCode, 0) << qPrintable(copies.err);

    EXPECT_EQ(savedFiles("Fixture Home"),
              (QStringList{"big1.jpg", "big2.png", "big3.gif", "t1.jpg", "t2.png", "t3.gif"}));
    EXPECT_EQ(savedFiles("Copies"), (QStringList{"one.jpg", "two.jpg"}));
    EXPECT_FALSE(QFileInfo::exists(picturesDir("mypic")));
    EXPECT_TRUE(copies.out.contains("pictures in: " + picturesDir("Copies") + "/\n")) << qPrintable(copies.out);
    EXPECT_EQ(setting("subdirectory"), "");
}

TEST_F(EndToEnd, ASettingsFileFromBeforeKeepsSavingIntoMypic)
{
    // Older settings files hold the pictures folder but no subfolder.
    Registry(registryPath())
        .setValue(SettingsStore::kSettingsKey, QStringLiteral("root_directory"), picturesDir(QString()).toUtf8());
    const RunResult run = lumora({"get", url("copies/index.html"), "--depth", "1", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(savedFiles("mypic").size(), 1);
    EXPECT_FALSE(QFileInfo::exists(picturesDir("Copies")));
    EXPECT_TRUE(run.out.contains("pictures in: " + picturesDir("mypic") + "/")) << qPrintable(run.out);
}

TEST_F(EndToEnd, AStoppedSearchContinuesIntoItsOwnFolder)
{
    QProcess first;
    startLumora(first, {"get", url("index.html", true), "--depth", "3", "--original-names", "--threads", "2"});
    Gate &gate = s_upstream->gate();
    ASSERT_TRUE(waitFor([&] { return gate.held() >= 1 || first.state() != QProcess::Running; }, 30000));
    ASSERT_EQ(first.state(), QProcess::Running) << qPrintable(QString::fromUtf8(first.readAllStandardError()));
    ::kill(pid_t(first.processId()), SIGINT);
    ASSERT_EQ(finish(first, 30000).exitCode, 130);
    ASSERT_LT(savedFiles("Fixture Home").size(), kDepthThreeSet.size());

    // Named afterwards, a subfolder is for new searches only.
    Registry(registryPath()).setValue(SettingsStore::kSettingsKey, QStringLiteral("subdirectory"), "later");
    gate.open();
    const RunResult continued = lumora({"continue", "Fixture Home", "--quiet"}, 120000);
    ASSERT_EQ(continued.exitCode, kSomeFailed) << qPrintable(continued.err);
    EXPECT_EQ(savedFiles("Fixture Home"), kDepthThreeSet);
    EXPECT_FALSE(QFileInfo::exists(picturesDir("later")));
    EXPECT_TRUE(continued.out.contains("pictures in: " + picturesDir("Fixture Home") + "/"))
        << qPrintable(continued.out);
}

TEST_F(EndToEnd, AKilledRunContinuesToTheSameSet)
{
    QProcess first;
    startLumora(
        first,
        {"get", url("index.html", true), "--depth", "3", "--original-names", "--threads", "2", "--subdir", "killed"});
    // Killed while the third depth is held: requests are in flight and the
    // search has its name, but nothing has ended it.
    Gate &gate = s_upstream->gate();
    ASSERT_TRUE(waitFor([&] { return gate.held() >= 1 || first.state() != QProcess::Running; }, 30000));
    ASSERT_EQ(first.state(), QProcess::Running) << qPrintable(QString::fromUtf8(first.readAllStandardError()));
    ::kill(pid_t(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(30000));
    ASSERT_LT(savedFiles("killed").size(), kDepthThreeSet.size());
    // The history still says running; read again, the search is stopped.
    EXPECT_EQ(searchLine("Fixture Home").value(2), "stopped");

    // A continued search is "stopped" in the history file while it runs;
    // the held requests of the interrupted run still wait at the gate.
    const int heldBefore = gate.held();
    QProcess second;
    startLumora(second, {"continue", "Fixture Home", "--quiet"});
    ASSERT_TRUE(waitFor([&] { return gate.held() > heldBefore || second.state() != QProcess::Running; }, 30000));
    EXPECT_EQ(searchLine("Fixture Home").value(2), "running");
    gate.open();
    const RunResult continued = finish(second, 120000);
    ASSERT_EQ(continued.exitCode, kSomeFailed) << qPrintable(continued.err) << qPrintable(continued.out);
    EXPECT_FALSE(continued.err.contains("substring")) << qPrintable(continued.err);
    EXPECT_EQ(savedFiles("killed"), kDepthThreeSet);
    expectSameBytes("killed");
    const StoreCounts counts = storeCounts("Fixture Home");
    EXPECT_EQ(counts.pictures, 10);
    EXPECT_EQ(counts.waitingPictures + counts.waitingPages, 0);
    EXPECT_EQ(searchLine("Fixture Home").value(2), "finished");
    // The counts are the search's, both runs together, and agree with its
    // list of failures.
    EXPECT_TRUE(continued.out.contains("10 saved, 1 failed")) << qPrintable(continued.out);
    EXPECT_EQ(searchLine("Fixture Home").value(3), "0:0->10:1");
    EXPECT_EQ(lumora({"failures", "Fixture Home"}).out.count('\n'), 1);
}

// A file of the site for one test, gone when it ends: the site is shared.
class SiteFileFor
{
public:
    SiteFileFor(const QString &path, const QByteArray &bytes)
        : m_path(path)
    {
        QFile file(path);
        m_written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    ~SiteFileFor() { QFile::remove(m_path); }
    bool written() const { return m_written; }

private:
    QString m_path;
    bool m_written = false;
};

TEST_F(EndToEnd, RobotsTxtIsObeyedByDefaultAndWhatItAndTheSiteLimitLeftOutIsCounted)
{
    const SiteFileFor robots(s_site->filePath(QStringLiteral("robots.txt")),
                             "User-agent: *\nDisallow: /pics/big2\nDisallow: /level2/\n");
    ASSERT_TRUE(robots.written());
    // A new settings file obeys robots.txt and keeps pages on the start site.
    const RunResult run = lumora({"get", url("index.html"), "--depth", "3", "--original-names", "--subdir", "polite",
                                  "--per-host", "2", "--host-delay", "20", "--quiet"});
    ASSERT_EQ(run.exitCode, kSomeFailed) << qPrintable(run.err);
    // The end says what each default left out and the option that changes it.
    EXPECT_TRUE(run.out.contains("  2 disallowed by robots.txt: --no-robots\n")) << qPrintable(run.out);
    EXPECT_TRUE(run.out.contains("  1 links off the start site: --all-urls\n")) << qPrintable(run.out);
    // The start address is the user's own choice; below it robots.txt rules.
    EXPECT_EQ(savedFiles("polite"), (QStringList{"big1.jpg", "big3.gif", "t1.jpg", "t2.png", "t3.gif"}));
    EXPECT_TRUE(run.out.contains("5 saved, 1 failed")) << qPrintable(run.out);

    const RunResult failures = lumora({"failures", "Fixture Home"});
    ASSERT_EQ(failures.exitCode, 0) << qPrintable(failures.err);
    const QString skipped = QStringLiteral("\tskipped: robots.txt disallows it");
    EXPECT_TRUE(failures.out.contains(url("pics/big2.png") + skipped)) << qPrintable(failures.out);
    EXPECT_TRUE(failures.out.contains(url("level2/page2.html") + skipped)) << qPrintable(failures.out);

    const QByteArray requests = requestsOfThisTest();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.count("GET /robots.txt"), 1);
    // Read before anything else of its host, the start page included.
    EXPECT_LT(requests.indexOf("GET /robots.txt"), requests.indexOf("GET /index.html"));
    EXPECT_FALSE(requests.contains("page2.html"));
    EXPECT_FALSE(requests.contains("big2.png"));
}

TEST_F(EndToEnd, ErrorsEndWithStatusOneAndAOneLineReason)
{
    const struct
    {
        QStringList arguments;
        int status;
        const char *reason;
    } cases[] = {
        {{"continue", "NoSuchSearch"}, 1, "no search named \"NoSuchSearch\""},
        {{"get", url("index.html"), "--subdir", "a/b"}, 1, "\"Subdirectory\" cannot contain the characters"},
        {{"get", url("index.html"), "--threads", "12"}, 2, "--threads needs a whole number from 2 to 8"},
        {{"get", url("index.html"), "--keep-duplicates", "--skip-duplicates"},
         2,
         "--keep-duplicates and --skip-duplicates exclude each other"},
        {{"get", "ftp://127.0.0.1/pics/"}, 1, "fetches only http and https addresses"},
        // A start page that cannot be fetched ends the run with the reason.
        {{"get", url("nothere.html"), "--subdir", "x"}, 1, "nothere.html: HTTP status 404 Not Found"},
        {{"get", "http://127.0.0.1:9/", "--subdir", "x"}, 1, "Cannot fetch http://127.0.0.1:9/: "},
    };
    for (const auto &c : cases) {
        const RunResult run = lumora(c.arguments);
        EXPECT_EQ(run.exitCode, c.status) << qPrintable(c.arguments.join(' '));
        EXPECT_TRUE(run.err.contains(c.reason)) << qPrintable(run.err);
        EXPECT_EQ(run.err.trimmed().count('\n'), 0) << qPrintable(run.err);
        // A reason that ends the command is an error, never a warning.
        EXPECT_TRUE(run.err.startsWith("lumora: error: ")) << qPrintable(run.err);
    }
    // Neither the missing page nor the server that may answer later left a
    // search behind: the second one's reason says to start again.
    const QString searches = lumora({"searches"}).out;
    EXPECT_FALSE(searches.contains(QStringLiteral("None"))) << qPrintable(searches);
}

// Wrong usage is one error line naming the help to read, status 2, and
// never the window.
TEST_F(EndToEnd, WrongUsageIsOneErrorLineNamingTheCommandsHelp)
{
    const struct
    {
        QStringList arguments;
        const char *reason;
        const char *help;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'", "lumora --help"},
        {{"frobnicate"}, "unknown command 'frobnicate'", "lumora --help"},
        {{"get", ""}, "get needs an address", "lumora get --help"},
        {{"thumbs"}, "thumbs needs an address", "lumora thumbs --help"},
        {{"get", url("index.html"), "--bogus"}, "unknown option '--bogus'", "lumora get --help"},
        {{"get", url("index.html"), "-z"}, "unknown option '-z'", "lumora get --help"},
        {{"get", url("index.html"), "extra"}, "one address only; also given: extra", "lumora get --help"},
        {{"get", url("index.html"), "--threads", "12"}, "--threads needs a whole number", "lumora get --help"},
        {{"continue"}, "continue needs the name of a search", "lumora continue --help"},
        {{"big", " "}, "big needs the name of a search", "lumora big --help"},
        {{"failures", "a", "b"}, "one search name only; also given: b", "lumora failures --help"},
        {{"searches", "x"}, "searches takes no name", "lumora searches --help"},
        {{"tick", "x"}, "give exactly one of --all", "lumora tick --help"},
        {{"pictures", "x", "--row", "1"}, "unknown option '--row'", "lumora pictures --help"},
        {{"get", url("index.html"), "--proxy", "socks5://127.0.0.1:1080"},
         "--proxy: only http proxies are used (the proxy address starts with socks5://)",
         "lumora get --help"},
        {{"get", url("index.html"), "--proxy", "http://"},
         "--proxy: \"http://\" is no proxy address",
         "lumora get --help"},
        {{"continue", "x", "--password", "a", "--ask-password"},
         "--password and --ask-password exclude each other",
         "lumora continue --help"},
    };
    for (const auto &c : cases) {
        const RunResult run = lumora(c.arguments, 20000);
        const QString what = c.arguments.join(' ');
        EXPECT_EQ(run.exitCode, 2) << qPrintable(what) << qPrintable(run.err);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("lumora: error: ") + c.reason)) << qPrintable(run.err);
        EXPECT_TRUE(run.err.endsWith(QStringLiteral("(see %1)\n").arg(c.help))) << qPrintable(run.err);
        EXPECT_EQ(run.err.count('\n'), 1) << qPrintable(run.err);
        EXPECT_EQ(run.out, QString()) << qPrintable(what);
    }
}

// A title that starts with "-" names a search the commands take after
// "--"; the hints the program prints are pasted into a shell as they are.
TEST_F(EndToEnd, ANameStartingWithADashWorksAfterDoubleDashAndInEveryHint)
{
    const QString name = QStringLiteral("- It's $HOME -");
    Gate held;
    LoopbackHttpServer site;
    site.server().Get("/", [&](const httplib::Request &, httplib::Response &response) {
        response.set_content("<html><head><title>- It&#39;s $HOME -</title></head><body>"
                             "<img src=\"held.jpg\"></body></html>",
                             "text/html");
    });
    const QByteArray picture = FixtureJpeg(40, 30, 21);
    site.server().Get("/held.jpg", [&](const httplib::Request &, httplib::Response &response) {
        held.pass();
        response.set_content(picture.toStdString(), "image/jpeg");
    });
    site.start();
    struct Opener
    {
        Gate &gate;
        ~Opener() { gate.open(); }
    } opener{held};

    QProcess first;
    startLumora(first, {"get", QString::fromLatin1(site.url("/")), "--subdir", "dash", "--progress=none"});
    ASSERT_TRUE(waitFor([&] { return held.held() >= 1 || first.state() != QProcess::Running; }, 30000));
    // The history file says nothing of the new search yet; its store is open.
    EXPECT_EQ(searchLine(name).value(2), "running");
    ::kill(pid_t(first.processId()), SIGINT);
    const RunResult stopped = finish(first, 30000);
    ASSERT_EQ(stopped.exitCode, 130) << qPrintable(stopped.err);
    const QString hint = QStringLiteral("lumora continue -- '- It'\\''s $HOME -'");
    ASSERT_TRUE(stopped.out.contains(hint)) << qPrintable(stopped.out);
    EXPECT_EQ(searchLine(name).value(2), "stopped");

    // The hint as a shell reads it, with the built program for "lumora".
    held.open();
    QProcess pasted;
    pasted.setProcessEnvironment(lumoraEnvironment(m_sandbox));
    pasted.start(QStringLiteral("/bin/sh"), {"-c", QStringLiteral(LUMORA_BINARY) + hint.mid(int(qstrlen("lumora")))});
    const RunResult continued = finish(pasted, 60000);
    ASSERT_EQ(continued.exitCode, 0) << qPrintable(continued.err);
    EXPECT_EQ(savedFiles("dash").size(), 1);

    const RunResult pictures = lumora({"pictures", "--", name});
    EXPECT_EQ(pictures.exitCode, 0) << qPrintable(pictures.err);
    EXPECT_TRUE(pictures.out.contains(QString::fromLatin1(site.url("/held.jpg")))) << qPrintable(pictures.out);
    EXPECT_EQ(lumora({"failures", "--", name}).exitCode, 0);
    // Without "--" the name is an option, and the error says which.
    const RunResult bare = lumora({"failures", name});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_TRUE(bare.err.startsWith("lumora: error: unknown option")) << qPrintable(bare.err);
}

// The listings as a script reads them: no header in a pipe, one JSON
// object a line with --json, and an empty listing said apart from the data.
TEST_F(EndToEnd, ListingsSayWhenEmptyAndGiveJsonLines)
{
    const RunResult empty = lumora({"searches"});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, QString());
    EXPECT_EQ(empty.err, QStringLiteral("no searches yet (lumora get URL starts one)\n"));
    EXPECT_EQ(lumora({"searches", "--json"}).err, QString());

    ASSERT_EQ(lumora({"get", url("index.html"), "--depth", "1", "--subdir", "json", "--quiet"}).exitCode, kSomeFailed);
    const auto objects = [](const QString &out) {
        QList<QJsonObject> list;
        for (const QString &line : out.split('\n', Qt::SkipEmptyParts))
            list.append(QJsonDocument::fromJson(line.toUtf8()).object());
        return list;
    };
    const RunResult searches = lumora({"searches", "--json"});
    const QList<QJsonObject> rows = objects(searches.out);
    ASSERT_EQ(rows.size(), 1) << qPrintable(searches.out);
    EXPECT_EQ(rows[0]["name"].toString(), "Fixture Home");
    EXPECT_EQ(rows[0]["mode"].toString(), "any");
    EXPECT_EQ(rows[0]["state"].toString(), "finished");
    EXPECT_EQ(rows[0]["pictures"].toInteger(), 6);
    EXPECT_EQ(rows[0]["address"].toString(), url("index.html"));
    // In a pipe the plain lines come without a header.
    EXPECT_TRUE(lumora({"searches"}).out.startsWith("Fixture Home\t")) << qPrintable(lumora({"searches"}).out);

    const QList<QJsonObject> failures = objects(lumora({"failures", "Fixture Home", "--json"}).out);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0]["address"].toString().contains("away.jpg"));
    EXPECT_FALSE(failures[0]["reason"].toString().isEmpty());
    const QList<QJsonObject> pictures = objects(lumora({"pictures", "Fixture Home", "--json"}).out);
    ASSERT_EQ(pictures.size(), 6);
    EXPECT_EQ(pictures[0]["row"].toInteger(), 1);
    EXPECT_EQ(pictures[0]["ticked"].toString(), "-");
    const RunResult ticked = lumora({"pictures", "Fixture Home", "--checked"});
    EXPECT_EQ(ticked.out, QString());
    EXPECT_EQ(ticked.err, QStringLiteral("no ticked pictures in \"Fixture Home\"\n"));
}

// The manual page and the bash completion know every option the help
// names, the page reads without groff's warnings, and the completion offers
// the commands, the options and the searches' names quoted to paste.
TEST_F(EndToEnd, TheManualAndTheCompletionKnowEveryOption)
{
    QFile manual(QStringLiteral(LUMORA_MANPAGE));
    ASSERT_TRUE(manual.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(manual.readAll()).remove(QStringLiteral("\\"));
    QFile script(QStringLiteral(LUMORA_COMPLETION));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString completion = QString::fromUtf8(script.readAll());
    const QRegularExpression option(QStringLiteral("(--[a-z][a-z-]+)"));
    const QStringList commands{"get", "searches", "pictures", "failures", "tick", "delete"};
    for (const QString &command : commands) {
        const RunResult help = lumora({command, "--help"});
        ASSERT_EQ(help.exitCode, 0);
        for (auto it = option.globalMatch(help.out); it.hasNext();) {
            const QString name = it.next().captured(1);
            EXPECT_TRUE(page.contains(name)) << qPrintable(command) << " " << qPrintable(name);
            EXPECT_TRUE(completion.contains(name)) << qPrintable(command) << " " << qPrintable(name);
        }
    }
    QProcess groff;
    groff.start(QStringLiteral("groff"), {"-man", "-ww", "-z", QStringLiteral(LUMORA_MANPAGE)});
    ASSERT_TRUE(groff.waitForFinished(20000));
    EXPECT_EQ(groff.exitCode(), 0);
    EXPECT_EQ(groff.readAllStandardError(), QByteArray());

    ASSERT_EQ(lumora({"get", url("gallery.html"), "--depth", "1", "--quiet"}).exitCode, 0);
    QProcess bash;
    QProcessEnvironment env = lumoraEnvironment(m_sandbox);
    env.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(LUMORA_BINARY)).path() + ":" + env.value("PATH"));
    bash.setProcessEnvironment(env);
    bash.start(QStringLiteral("bash"),
               {"-c",
                "source \"$0\"; offered() { COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _lumora;"
                " printf '%s|' \"${COMPREPLY[@]}\"; echo; };"
                " offered lumora con; offered lumora continue Gal; offered lumora get --ca; offered lumora searches ''",
                QStringLiteral(LUMORA_COMPLETION)});
    ASSERT_TRUE(bash.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(bash.readAllStandardOutput()),
              QStringLiteral("continue|\nGallery|\n--ca-certificate|\n|\n"))
        << qPrintable(QString::fromUtf8(bash.readAllStandardError()));
}

TEST_F(EndToEnd, AHostDelayMakesTheCrawlWaitButNeverEndsIt)
{
    // Between two requests to the site nothing runs for most of the delay:
    // the run waits through it to the same set as without a delay.
    QElapsedTimer clock;
    clock.start();
    const RunResult run = lumora({"get", url("index.html"), "--depth", "3", "--original-names", "--host-delay", "300",
                                  "--subdir", "slow", "--quiet"});
    ASSERT_EQ(run.exitCode, 4) << qPrintable(run.err); // the off-site picture fails
    EXPECT_TRUE(run.out.contains("finished \"Fixture Home\": 10 saved, 1 failed")) << qPrintable(run.out);
    EXPECT_EQ(savedFiles("slow"), kDepthThreeSet);
    // Thirteen requests to the site, each at least 300 ms after the one before.
    EXPECT_GE(clock.elapsed(), 12 * 300);
    const StoreCounts counts = storeCounts("Fixture Home");
    EXPECT_EQ(counts.waitingPictures, 0);
    EXPECT_EQ(counts.waitingPages, 0);
}
// A script is never asked: delete says what it removed, or that the
// pictures stayed with --keep-pictures.
TEST_F(EndToEnd, DeleteAsksNothingAndSaysWhatItRemoved)
{
    ASSERT_EQ(lumora({"get", url("gallery.html"), "--depth", "2", "--subdir", "gone", "--quiet"}).exitCode, 0);
    ASSERT_EQ(lumora({"get", url("index.html"), "--depth", "1", "--subdir", "kept", "--quiet"}).exitCode, kSomeFailed);
    const qsizetype gallery = savedFiles("gone").size();
    const QStringList kept = savedFiles("kept");
    ASSERT_GT(gallery, 1);

    const RunResult removed = lumora({"delete", "Gallery"});
    EXPECT_EQ(removed.exitCode, 0) << qPrintable(removed.err);
    EXPECT_EQ(removed.out,
              QStringLiteral("removed the search \"Gallery\" and moved its %1 pictures in %2 to the trash\n")
                  .arg(gallery)
                  .arg(picturesDir("gone")));
    EXPECT_TRUE(savedFiles("gone").isEmpty());

    const RunResult keeping = lumora({"delete", "Fixture Home", "--keep-pictures"});
    EXPECT_EQ(keeping.exitCode, 0) << qPrintable(keeping.err);
    EXPECT_EQ(keeping.out, QStringLiteral("removed the search \"Fixture Home\", kept its pictures\n"));
    EXPECT_EQ(savedFiles("kept"), kept);
    EXPECT_EQ(removed.err + keeping.err, QString());
    EXPECT_EQ(hisDat(), QString());
}

TEST_F(EndToEnd, AFullHistoryKeepsASearchWithPicturesAndRefusesTheNewRun)
{
    m_sandbox.writeFile(QStringLiteral("config/Brackwell/Lumora/registry.conf"),
                        "[\\Software\\Lumora\\srl]\nsearchhisnum=1\n");
    const RunResult first = lumora({"get", url("index.html"), "--depth", "1", "--subdir", "kept", "--quiet"});
    ASSERT_EQ(first.exitCode, kSomeFailed) << qPrintable(first.err);
    const QString history = hisDat();
    ASSERT_EQ(history, QStringLiteral("14\r\nFixture Home\r\n"));

    const RunResult refused = lumora({"get", url("gallery.html"), "--depth", "1", "--subdir", "new", "--quiet"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("\"Fixture Home\", which holds saved pictures, was kept"))
        << qPrintable(refused.err);
    EXPECT_EQ(refused.err.trimmed().count('\n'), 0) << qPrintable(refused.err);
    EXPECT_EQ(hisDat(), history);
    EXPECT_EQ(storeCounts("Fixture Home").pictures, 6);
    EXPECT_TRUE(savedFiles("new").isEmpty());
}

// Without any display the window is not tried: Qt would abort. The
// message says how to use the commands instead.
TEST_F(EndToEnd, WithoutADisplayTheWindowIsRefusedWithTheCommandsNamed)
{
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment());
    process.start(QStringLiteral(LUMORA_BINARY), QStringList());
    ASSERT_TRUE(process.waitForStarted(10000));
    const RunResult run = finish(process, 30000);
    EXPECT_EQ(run.exitCode, 2) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("needs a graphical session")) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("lumora get URL")) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("lumora --help")) << qPrintable(run.err);
}

// In a pipe the progress is plain lines, at most one a second, and the
// closing lines follow.
TEST_F(EndToEnd, InAPipeTheProgressPrintsAtMostALineASecond)
{
    QElapsedTimer clock;
    clock.start();
    const RunResult run = lumora({"get", url("index.html"), "--depth", "3", "--subdir", "piped"});
    const qint64 seconds = clock.elapsed() / 1000;
    ASSERT_EQ(run.exitCode, kSomeFailed) << qPrintable(run.err);
    EXPECT_FALSE(run.out.contains('\r')) << qPrintable(run.out);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    const qsizetype closing = lines.indexOf(QRegularExpression(QStringLiteral("finished .*")));
    ASSERT_GE(closing, 0) << qPrintable(run.out);
    EXPECT_LE(closing, seconds + 1) << qPrintable(run.out);

    const RunResult quiet = lumora({"get", url("index.html"), "--depth", "3", "--subdir", "none", "--progress=none"});
    ASSERT_EQ(quiet.exitCode, kSomeFailed) << qPrintable(quiet.err);
    EXPECT_TRUE(quiet.out.startsWith("finished ")) << qPrintable(quiet.out);

    const RunResult wrong = lumora({"get", url("index.html"), "--progress", "dots"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.contains("--progress takes none, lines or bar")) << qPrintable(wrong.err);
}

// --json: standard output holds one object a line, each address that ended
// and a summary last; everything a person reads goes to standard error.
TEST_F(EndToEnd, JsonLinesListEveryAddressThatEndedAndASummary)
{
    const RunResult run =
        lumora({"get", url("index.html"), "--depth", "3", "--original-names", "--subdir", "json", "--json"});
    ASSERT_EQ(run.exitCode, kSomeFailed) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("finished \"Fixture Home\"")) << qPrintable(run.err);
    QList<QJsonObject> events;
    for (const QString &line : run.out.split('\n', Qt::SkipEmptyParts)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        ASSERT_TRUE(document.isObject()) << qPrintable(line) << qPrintable(error.errorString());
        events.append(document.object());
    }
    ASSERT_FALSE(events.isEmpty());
    QStringList saved;
    int failed = 0;
    for (const QJsonObject &event : events.mid(0, events.size() - 1)) {
        const QString kind = event.value("event").toString();
        if (kind == "saved") {
            const QString name = QFileInfo(event.value("file").toString()).fileName();
            saved.append(name);
            EXPECT_EQ(event.value("file").toString(), picturesDir("json") + "/" + name);
            EXPECT_EQ(event.value("bytes").toInteger(), s_files.value(name).size()) << qPrintable(name);
            EXPECT_TRUE(event.value("address").toString().endsWith("/" + name)) << qPrintable(name);
            EXPECT_TRUE(event.value("referrer").toString().startsWith(url(QString()))) << qPrintable(name);
            if (name == "big1.jpg") {
                EXPECT_EQ(QSize(event.value("width").toInt(), event.value("height").toInt()), QSize(300, 200));
            }
            if (name == "photo2.png") {
                EXPECT_EQ(QSize(event.value("width").toInt(), event.value("height").toInt()), QSize(90, 80));
            }
        } else {
            ASSERT_EQ(kind, "failed") << qPrintable(QJsonDocument(event).toJson());
            ++failed;
            EXPECT_TRUE(event.value("address").toString().contains("away.jpg"));
            EXPECT_TRUE(event.value("reason").toString().startsWith("transfer failed"));
        }
    }
    saved.sort();
    EXPECT_EQ(saved, kDepthThreeSet);
    EXPECT_EQ(failed, 1);

    const QJsonObject summary = events.last();
    EXPECT_EQ(summary.value("event").toString(), "summary");
    EXPECT_EQ(summary.value("outcome").toString(), "finished");
    EXPECT_EQ(summary.value("search").toString(), "Fixture Home");
    EXPECT_EQ(summary.value("saved").toInt(), 10);
    EXPECT_EQ(summary.value("failed").toInt(), 1);
    EXPECT_EQ(summary.value("duplicates").toInt(), 0);
    EXPECT_EQ(summary.value("exit_status").toInt(), kSomeFailed);
    EXPECT_EQ(summary.value("folder").toString(), picturesDir("json") + "/");
    EXPECT_TRUE(summary.value("seconds").isDouble());

    // A command that ends before any run still ends the lines with a summary.
    const RunResult refused = lumora({"continue", "NoSuchSearch", "--json"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(QJsonDocument::fromJson(refused.out.toUtf8()).object(),
              (QJsonObject{{"event", "summary"}, {"outcome", "not-started"}, {"exit_status", 1}}))
        << qPrintable(refused.out);
}

// The size a picture has is read when it is saved: the store keeps it and
// lumora pictures shows it, with the address and file, never the pair row.
TEST_F(EndToEnd, PicturesKeepTheSizeTheyWereReadWith)
{
    const RunResult run =
        lumora({"thumbs", url("index.html"), "--depth", "1", "--original-names", "--subdir", "sz", "--quiet"});
    ASSERT_EQ(run.exitCode, kSomeFailed) << qPrintable(run.err);
    const RunResult listed = lumora({"pictures", "Fixture Home"});
    ASSERT_EQ(listed.exitCode, 0) << qPrintable(listed.err);
    EXPECT_EQ(listed.err, QString());
    const std::map<QString, std::pair<QString, QString>> wanted = {{"t1.jpg", {"40x30", "pics/big1.jpg"}},
                                                                   {"t2.png", {"32x24", "pics/big2.png"}},
                                                                   {"t3.gif", {"40x30", "pics/big3.gif"}}};
    const QStringList lines = listed.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << qPrintable(listed.out);
    for (const QString &line : lines) {
        const QStringList fields = line.split('\t');
        ASSERT_EQ(fields.size(), 8) << qPrintable(line);
        const QString name = QFileInfo(fields[5]).fileName();
        ASSERT_TRUE(wanted.count(name)) << qPrintable(line);
        EXPECT_EQ(fields[3], wanted.at(name).first) << qPrintable(line);
        EXPECT_EQ(fields[4].toLongLong(), s_files.value(name).size()) << qPrintable(line);
        EXPECT_EQ(fields[6], url("thumbs/" + name)) << qPrintable(line);
        EXPECT_EQ(fields[7], url(wanted.at(name).second)) << qPrintable(line);
    }

    SearchStore store;
    store.openSearchStore(storePath("Fixture Home"));
    for (const PictureWithPair &row : store.picturesWithPairs()) {
        const QString size = QStringLiteral("%1x%2").arg(row.picture.width).arg(row.picture.height);
        EXPECT_EQ(size, wanted.at(row.picture.pictureName).first);
    }
    store.closeSearchStore();
}

// A picture the page gives no size is measured once fetched: smaller than
// the minimum, it is refused, listed with its size and counted apart.
TEST_F(EndToEnd, AMinimumSizeRefusesPicturesReadSmallerWhereThePageGaveNone)
{
    const RunResult run = lumora({"get", url("index.html"), "--depth", "1", "--original-names", "--min-width", "100",
                                  "--min-height", "100", "--subdir", "minimum", "--quiet"});
    ASSERT_EQ(run.exitCode, kSomeFailed) << qPrintable(run.err);
    // big2.png is 120x90; the thumbnails are 40x30 and 32x24.
    EXPECT_EQ(savedFiles("minimum"), (QStringList{"big1.jpg", "big3.gif"}));
    EXPECT_TRUE(run.out.contains("finished \"Fixture Home\": 2 saved, 1 failed, 4 refused")) << qPrintable(run.out);
    EXPECT_TRUE(
        run.out.contains("  4 smaller than the minimum of 100x100 pixels once read: --min-width, --min-height\n"))
        << qPrintable(run.out);

    const RunResult failures = lumora({"failures", "Fixture Home"});
    ASSERT_EQ(failures.exitCode, 0) << qPrintable(failures.err);
    EXPECT_TRUE(failures.out.contains(url("pics/big2.png")
                                      + "\trefused by the minimum size: 120x90 pixels, smaller than 100x100\n"))
        << qPrintable(failures.out);
    EXPECT_TRUE(failures.out.contains(url("thumbs/t1.jpg")
                                      + "\trefused by the minimum size: 40x30 pixels, smaller than 100x100\n"))
        << qPrintable(failures.out);
}

// The window keeps its search's store open while it shows it; the listing
// commands read it beside that writer.
TEST_F(EndToEnd, ListingsReadASearchAnotherProgramHoldsOpen)
{
    const RunResult run = lumora({"get", url("copies/index.html"), "--depth", "1", "--subdir", "held", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);

    // A settings file that still holds a password: a command that runs a
    // search would try the keyring (there is none here) and warn; the
    // listings never ask it.
    {
        SearchParameters withPassword;
        withPassword.loginEnabled = true;
        withPassword.loginUser = QStringLiteral("ann");
        withPassword.loginPassword = QStringLiteral("s3cret");
        Registry(registryPath())
            .setValue(SettingsStore::kSettingsKey, QStringLiteral("more"),
                      complementEncode(buildLoginRecord(withPassword, {.login = "s3cret", .proxy = {}})));
    }
    SearchStore writer;
    writer.openSearchStore(storePath("Copies"));
    ASSERT_EQ(writer.pictureCount(), 1);

    const RunResult pictures = lumora({"pictures", "Copies"});
    EXPECT_EQ(pictures.exitCode, 0) << qPrintable(pictures.err);
    EXPECT_EQ(pictures.err, QString());
    EXPECT_EQ(pictures.out.count('\n'), 1) << qPrintable(pictures.out);
    const RunResult failures = lumora({"failures", "Copies"});
    EXPECT_EQ(failures.exitCode, 0) << qPrintable(failures.err);
    EXPECT_EQ(failures.err, QStringLiteral("nothing failed in \"Copies\"\n"));
    const RunResult searches = lumora({"searches"});
    EXPECT_EQ(searches.err, QString());
    EXPECT_TRUE(searches.out.contains("Copies\tany\tfinished\t0:0->1:0 dup:1\t1\t")) << qPrintable(searches.out);
    writer.closeSearchStore();
    // A run does ask the keyring, and says it has none.
    const RunResult run2 = lumora({"get", url("copies/index.html"), "--depth", "1", "--subdir", "held2", "--quiet"});
    EXPECT_TRUE(run2.err.contains("lumora: warning: The passwords could not be stored")) << qPrintable(run2.err);
}
} // namespace
