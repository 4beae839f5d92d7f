// The network as users have it: a site behind a login that lasts through
// continue and big, a proxy with a login (given or from the environment),
// and a proxy that refuses the login. The built program against servers on
// loopback.

#include "loopbackservers.h"
#include "lumoraprocess.h"
#include "support/gate.h"
#include "support/picturefiles.h"
#include "support/sandbox.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace {
// A gallery behind Basic authentication (ann / s3cret): a thumbnail linking
// its big picture, and a picture held at a gate so a run can be stopped
// with work left.
class LockedSite
{
public:
    LockedSite()
    {
        m_server.server().set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &response) {
            if (request.get_header_value("Authorization") != "Basic YW5uOnMzY3JldA==") {
                ++m_refused;
                response.status = 401;
                response.set_header("WWW-Authenticate", "Basic realm=\"gallery\"");
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        m_server.server().Get("/", [](const httplib::Request &, httplib::Response &response) {
            response.set_content("<html><head><title>Locked</title></head><body>"
                                 "<a href=\"big.jpg\"><img src=\"t.jpg\"></a>"
                                 "<a href=\"held.jpg\"><img src=\"th.jpg\"></a></body></html>",
                                 "text/html");
        });
        const auto picture = [](int seed, int width) {
            const std::string bytes = FixtureJpeg(width, width * 3 / 4, seed).toStdString();
            return [bytes](const httplib::Request &, httplib::Response &response) {
                response.set_content(bytes, "image/jpeg");
            };
        };
        m_server.server().Get("/t.jpg", picture(1, 40));
        m_server.server().Get("/big.jpg", picture(2, 200));
        m_server.server().Get("/held.jpg", picture(3, 220));
        m_server.server().Get("/th.jpg",
                              [this, bytes = FixtureJpeg(40, 30, 4).toStdString()](const httplib::Request &,
                                                                                   httplib::Response &response) {
                                  m_gate.pass();
                                  response.set_content(bytes, "image/jpeg");
                              });
        m_server.start();
    }
    ~LockedSite() { m_gate.open(); }

    QString address(bool withLogin) const
    {
        return QStringLiteral("http://") + (withLogin ? QStringLiteral("ann:s3cret@") : QString())
            + QStringLiteral("127.0.0.1:%1/").arg(m_server.port());
    }
    Gate &gate() { return m_gate; }
    int refused() const { return m_refused; }
    LoopbackHttpServer &server() { return m_server; }

private:
    Gate m_gate;
    std::atomic<int> m_refused{0};
    LoopbackHttpServer m_server;
};

class Network : public ::testing::Test
{
protected:
    RunResult lumora(const QStringList &arguments, const QProcessEnvironment &extra = {}) const
    {
        QProcess process;
        start(process, arguments, extra);
        return finishLumora(process, 60000);
    }
    void start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &extra = {}) const
    {
        QProcessEnvironment env = lumoraEnvironment(m_sandbox);
        for (const QString name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy"}) {
            env.remove(name);
            env.remove(name.toUpper());
        }
        env.insert(QStringLiteral("HOME"), m_sandbox.path());
        for (const QString &name : extra.keys())
            env.insert(name, extra.value(name));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(LUMORA_BINARY), arguments);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // Stops a run once the site holds its picture: a stopped search with work left.
    RunResult stopWhenHeld(QProcess &process, Gate &gate) const
    {
        EXPECT_TRUE(waitFor([&] { return gate.held() >= 1 || process.state() != QProcess::Running; }, 30000));
        if (process.state() == QProcess::Running)
            ::kill(pid_t(process.processId()), SIGINT);
        return finishLumora(process, 30000);
    }
    QStringList saved(const QString &subdir) const
    {
        return QDir(m_sandbox.picturesHome() + "/Lumora/" + subdir).entryList(QDir::Files, QDir::Name);
    }
    // Every file of the workspace and the settings, for a password that must be in none.
    QByteArray everyFileBut(const QString &skipped) const
    {
        QByteArray all;
        for (const QString &root : {m_sandbox.dataHome(), m_sandbox.configHome()}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                if (path == skipped)
                    continue;
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    all += file.readAll();
            }
        }
        return all;
    }
    QString passwordFile() const { return m_sandbox.configHome() + QStringLiteral("/Brackwell/Lumora/passwords"); }

    Sandbox m_sandbox;
};

// The login of the address lasts: continue and big send it too, from a
// file readable by the user only (no keyring here), and no password is in
// the store, the history, the settings or any output.
TEST_F(Network, ALoginInTheAddressLastsThroughContinueAndBig)
{
    LockedSite site;
    QProcess first;
    start(first, {"thumbs", site.address(true), "--subdir", "locked", "--original-names", "--save-password"});
    const RunResult stopped = stopWhenHeld(first, site.gate());
    ASSERT_EQ(stopped.exitCode, 130) << qPrintable(stopped.err);
    EXPECT_TRUE(stopped.err.contains("the passwords are kept in " + passwordFile())) << qPrintable(stopped.err);
    EXPECT_EQ(QFileInfo(passwordFile()).permissions()
                  & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              0);

    site.gate().open();
    const RunResult continued = lumora({"continue", "Locked"});
    ASSERT_EQ(continued.exitCode, 0) << qPrintable(continued.err + continued.out);
    EXPECT_EQ(saved("locked"), QStringList({"t.jpg", "th.jpg"}));

    ASSERT_EQ(lumora({"tick", "Locked", "--all"}).exitCode, 0);
    const RunResult big = lumora({"big", "Locked"});
    ASSERT_EQ(big.exitCode, 0) << qPrintable(big.err + big.out);
    // The big pictures take their thumbnails' places.
    EXPECT_EQ(saved("locked"), QStringList({"big.jpg", "held.jpg"}));
    EXPECT_EQ(site.refused(), 0);

    for (const RunResult &run : {stopped, continued, big})
        EXPECT_FALSE((run.out + run.err).contains("s3cret"));
    EXPECT_FALSE(everyFileBut(passwordFile()).contains("s3cret"));
}

// Without a keyring and unasked, the password is kept nowhere: continue
// says what it needs instead of collecting refusals, and takes it given.
TEST_F(Network, WithoutAKeptPasswordContinueAsksForItAndChangesNothing)
{
    LockedSite site;
    QProcess first;
    start(first, {"get", site.address(true), "--subdir", "open", "--original-names"});
    ASSERT_EQ(stopWhenHeld(first, site.gate()).exitCode, 130);
    site.gate().open();

    const RunResult refused = lumora({"continue", "Locked"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith("lumora: error: the site login \"ann\" for 127.0.0.1 has no password here: "
                                       "give --password PW"))
        << qPrintable(refused.err);
    EXPECT_EQ(site.refused(), 0);
    EXPECT_FALSE(QFileInfo::exists(passwordFile()));

    const RunResult continued = lumora({"continue", "Locked", "--password", "s3cret"});
    EXPECT_EQ(continued.exitCode, 0) << qPrintable(continued.err + continued.out);
    EXPECT_EQ(site.refused(), 0);
    EXPECT_EQ(saved("open").size(), 4);

    // The login is the search's own: opening the search did not make it
    // the one of every later search, which would then ask for its password.
    LoopbackHttpServer elsewhere;
    elsewhere.server().Get("/", [](const httplib::Request &, httplib::Response &response) {
        response.set_content("<html><head><title>Elsewhere</title></head><body><img src=\"e.jpg\"></body></html>",
                             "text/html");
    });
    elsewhere.server().Get(
        "/e.jpg",
        [bytes = FixtureJpeg(40, 30, 5).toStdString()](const httplib::Request &, httplib::Response &response) {
            response.set_content(bytes, "image/jpeg");
        });
    elsewhere.start();
    const RunResult unrelated = lumora(
        {"get", QStringLiteral("http://127.0.0.1:%1/").arg(elsewhere.port()), "--subdir", "elsewhere", "--quiet"});
    EXPECT_EQ(unrelated.exitCode, 0) << qPrintable(unrelated.err);
    EXPECT_EQ(saved("elsewhere").size(), 1);
}

// A login the site no longer takes stops continue at its first refusal:
// an error that names the login, nothing counted failed, and the search
// left to continue with the right password.
TEST_F(Network, AWrongPasswordStopsContinueAtTheFirstRefusal)
{
    LockedSite site;
    QProcess first;
    start(first, {"get", site.address(true), "--subdir", "wrong", "--original-names"});
    ASSERT_EQ(stopWhenHeld(first, site.gate()).exitCode, 130);
    site.gate().open();

    const RunResult wrong = lumora({"continue", "Locked", "--password", "nope"});
    EXPECT_EQ(wrong.exitCode, 1) << qPrintable(wrong.err + wrong.out);
    EXPECT_TRUE(wrong.err.contains("lumora: error: Cannot fetch ")) << qPrintable(wrong.err);
    EXPECT_TRUE(wrong.err.contains("(the site refused the login \"ann\")")) << qPrintable(wrong.err);
    EXPECT_TRUE(wrong.out.contains("resume with: lumora continue Locked")) << qPrintable(wrong.out);
    EXPECT_GE(site.refused(), 1);
    const RunResult failures = lumora({"failures", "Locked"});
    EXPECT_EQ(failures.out, QString()) << qPrintable(failures.out);

    const RunResult right = lumora({"continue", "Locked", "--password", "s3cret"});
    EXPECT_EQ(right.exitCode, 0) << qPrintable(right.err + right.out);
    EXPECT_EQ(saved("wrong").size(), 4);
}

// --user and --password are the login of the address; a wrong one is an
// error that names it, and leaves no search behind.
TEST_F(Network, AServerRefusingTheLoginIsAnErrorThatLeavesNoSearch)
{
    LockedSite site;
    site.gate().open();
    const RunResult wrong = lumora({"get", site.address(false), "--user", "ann", "--password", "nope"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.contains("401")) << qPrintable(wrong.err);
    EXPECT_EQ(wrong.err.count('\n'), 1) << qPrintable(wrong.err);
    EXPECT_EQ(lumora({"searches"}).out, QString());

    const RunResult right = lumora({"get", site.address(false), "--user", "ann", "--password", "s3cret", "--quiet"});
    EXPECT_EQ(right.exitCode, 0) << qPrintable(right.err);
}

// Without a login of its own a run takes the one ~/.netrc holds for the
// host, as curl does; --user-agent names every request.
TEST_F(Network, TheNetrcLoginAndTheUserAgentGoWithTheRequests)
{
    LockedSite site;
    site.gate().open();
    m_sandbox.writeFile(QStringLiteral(".netrc"), "machine 127.0.0.1 login ann password s3cret\n");
    QFile::setPermissions(m_sandbox.path() + QStringLiteral("/.netrc"), QFile::ReadOwner | QFile::WriteOwner);
    const RunResult run = lumora({"get", site.address(false), "--user-agent", "Tester/1.0", "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    EXPECT_EQ(site.refused(), 0);
    const auto seen = site.server().seen();
    ASSERT_GE(seen.size(), 5u);
    for (const LoopbackHttpServer::Seen &request : seen)
        EXPECT_EQ(request.headers.count("User-Agent") ? request.headers.find("User-Agent")->second : "", "Tester/1.0");
}

// --ask-password asks on the terminal (script(1) gives the run one), and
// what is typed is not shown.
TEST_F(Network, AskPasswordAsksOnTheTerminalWithoutShowingIt)
{
    LockedSite site;
    site.gate().open();
    QProcess terminal;
    QProcessEnvironment env = lumoraEnvironment(m_sandbox);
    env.insert(QStringLiteral("HOME"), m_sandbox.path());
    terminal.setProcessEnvironment(env);
    terminal.setProcessChannelMode(QProcess::MergedChannels);
    terminal.start(QStringLiteral("script"),
                   {"-qec",
                    QStringLiteral("'%1' get %2 --user ann --ask-password --quiet --subdir asked")
                        .arg(QStringLiteral(LUMORA_BINARY), site.address(false)),
                    "/dev/null"});
    ASSERT_TRUE(terminal.waitForStarted(10000));
    QByteArray shown;
    ASSERT_TRUE(waitFor(
        [&] {
            terminal.waitForReadyRead(100);
            shown += terminal.readAll();
            return shown.contains("Password of ann for site 127.0.0.1: ") || terminal.state() != QProcess::Running;
        },
        30000))
        << shown.constData();
    terminal.write("s3cret\n");
    ASSERT_TRUE(terminal.waitForFinished(60000));
    shown += terminal.readAll();
    EXPECT_EQ(terminal.exitCode(), 0) << shown.constData();
    EXPECT_FALSE(shown.contains("s3cret")) << shown.constData();
    EXPECT_EQ(site.refused(), 0);
    EXPECT_EQ(saved("asked").size(), 4);
}

// A proxy with a login, given by --proxy or by the environment, carries
// every request; no_proxy passes it by; a refused login is an error.
TEST_F(Network, AProxyWithALoginCarriesTheRequestsAndARefusedOneIsAnError)
{
    TinyproxyFixture proxy(m_sandbox.path(), "pu", "pp");
    ASSERT_TRUE(proxy.available()) << proxy.error(); // the Makefile installs it
    LockedSite site;
    site.gate().open();
    const QString proxyAddress = QStringLiteral("http://pu:pp@127.0.0.1:%1").arg(proxy.port());
    const auto viaCount = [&] {
        int via = 0;
        for (const LoopbackHttpServer::Seen &seen : site.server().seen())
            via += seen.headers.count("Via") > 0;
        return via;
    };

    const RunResult given = lumora({"get", site.address(true), "--proxy", proxyAddress, "--subdir", "a", "--quiet"});
    ASSERT_EQ(given.exitCode, 0) << qPrintable(given.err);
    const int requests = int(site.server().seen().size());
    EXPECT_GE(requests, 5);
    EXPECT_EQ(viaCount(), requests);
    EXPECT_FALSE((given.out + given.err).contains("pp@"));

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("http_proxy"), proxyAddress);
    const RunResult fromEnvironment = lumora({"get", site.address(true), "--subdir", "b", "--quiet"}, environment);
    ASSERT_EQ(fromEnvironment.exitCode, 0) << qPrintable(fromEnvironment.err);
    const int throughTwo = int(site.server().seen().size());
    EXPECT_EQ(viaCount(), throughTwo);

    environment.insert(QStringLiteral("no_proxy"), QStringLiteral("localhost,127.0.0.1"));
    ASSERT_EQ(lumora({"get", site.address(true), "--subdir", "c", "--quiet"}, environment).exitCode, 0);
    EXPECT_EQ(viaCount(), throughTwo);
    EXPECT_GT(int(site.server().seen().size()), throughTwo);

    // A proxy user without a password is asked for it; in a script the
    // command says how to give it, before any request.
    const int seenBefore = int(site.server().seen().size());
    const RunResult unasked =
        lumora({"get", site.address(true), "--proxy", QStringLiteral("http://pu@127.0.0.1:%1").arg(proxy.port())});
    EXPECT_EQ(unasked.exitCode, 1);
    EXPECT_TRUE(unasked.err.startsWith("lumora: error: the proxy login \"pu\" for 127.0.0.1 has no password here: give "
                                       "it in --proxy http://USER:PASSWORD@HOST:PORT"))
        << qPrintable(unasked.err);
    EXPECT_EQ(int(site.server().seen().size()), seenBefore);

    const QString searchesBefore = lumora({"searches"}).out;
    const RunResult refused =
        lumora({"get", site.address(false), "--proxy", QStringLiteral("http://pu:wrong@127.0.0.1:%1").arg(proxy.port()),
                "--subdir", "d"});
    EXPECT_EQ(refused.exitCode, 1) << qPrintable(refused.err + refused.out);
    EXPECT_TRUE(
        refused.err.contains(QStringLiteral("(the proxy 127.0.0.1:%1 refused the login \"pu\")").arg(proxy.port())))
        << qPrintable(refused.err);
    // With a site login as well, the refusal is still the proxy's.
    const RunResult both = lumora({"get", site.address(true), "--proxy",
                                   QStringLiteral("http://pu:wrong@127.0.0.1:%1").arg(proxy.port()), "--subdir", "e"});
    EXPECT_EQ(both.exitCode, 1) << qPrintable(both.err + both.out);
    EXPECT_TRUE(
        both.err.contains(QStringLiteral("(the proxy 127.0.0.1:%1 refused the login \"pu\")").arg(proxy.port())))
        << qPrintable(both.err);
    EXPECT_FALSE(both.err.contains(QStringLiteral("the site refused"))) << qPrintable(both.err);
    EXPECT_EQ(lumora({"searches"}).out, searchesBefore);
}
// A stopped search keeps its proxy, and the proxy's password where
// passwords are kept, for continue.
TEST_F(Network, AStoppedSearchContinuesThroughItsProxy)
{
    TinyproxyFixture proxy(m_sandbox.path(), "pu", "pp");
    ASSERT_TRUE(proxy.available()) << proxy.error();
    LockedSite site;
    QProcess first;
    start(first,
          {"get", site.address(true), "--proxy", QStringLiteral("http://pu:pp@127.0.0.1:%1").arg(proxy.port()),
           "--save-password", "--subdir", "p"});
    ASSERT_EQ(stopWhenHeld(first, site.gate()).exitCode, 130);
    site.gate().open();

    const RunResult continued = lumora({"continue", "Locked"});
    ASSERT_EQ(continued.exitCode, 0) << qPrintable(continued.err);
    const auto seen = site.server().seen();
    ASSERT_GE(seen.size(), 5u);
    for (const LoopbackHttpServer::Seen &request : seen)
        EXPECT_EQ(request.headers.count("Via"), 1u) << request.path;
    EXPECT_EQ(site.refused(), 0);
    EXPECT_FALSE(everyFileBut(passwordFile()).contains("pp@"));
}

// A private certificate authority made here: its server certificate is
// trusted by naming the authority's file, and refused in words without it,
// for another host name and once expired.
TEST_F(Network, APrivateAuthorityIsTrustedByFileAndEachRefusalSaysWhy)
{
    const QString dir = m_sandbox.path() + QStringLiteral("/tls");
    QDir().mkpath(dir);
    const auto openssl = [&](const QString &arguments) {
        return std::system(
            QStringLiteral("cd %1 && openssl %2 >/dev/null 2>&1").arg(dir, arguments).toLocal8Bit().constData());
    };
    ASSERT_EQ(openssl("req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=Private-CA"), 0);
    ASSERT_EQ(openssl("req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1"), 0);
    const struct
    {
        const char *name;
        const char *altName;
        int days;
    } certificates[] = {
        {"right", "IP:127.0.0.1", 2}, {"other", "DNS:elsewhere.example", 2}, {"expired", "IP:127.0.0.1", -1}};
    for (const auto &c : certificates) {
        QFile ext(dir + "/" + c.name + ".ext");
        ASSERT_TRUE(ext.open(QIODevice::WriteOnly));
        ext.write(QByteArray("subjectAltName=") + c.altName + "\n");
        ext.close();
        ASSERT_EQ(
            openssl(QStringLiteral("x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out %1.pem "
                                   "-days %2 -extfile %1.ext")
                        .arg(QLatin1String(c.name))
                        .arg(c.days)),
            0);
    }

    const auto serve = [&](const char *name, const std::function<void(const QString &address)> &check) {
        httplib::SSLServer tls((dir + "/" + name + ".pem").toLocal8Bit().constData(),
                               (dir + "/server.key").toLocal8Bit().constData());
        tls.Get("/", [](const httplib::Request &, httplib::Response &response) {
            response.set_content("<html><head><title>Private</title></head><body><img src=\"p.jpg\"></body></html>",
                                 "text/html");
        });
        tls.Get("/gallery.html", [](const httplib::Request &, httplib::Response &response) {
            response.set_content("<html><head><title>Gallery</title></head><body>"
                                 "<a href=\"big.jpg\"><img src=\"p.jpg\"></a></body></html>",
                                 "text/html");
        });
        const std::string picture = FixtureJpeg(40, 30, 7).toStdString();
        tls.Get("/p.jpg", [&](const httplib::Request &, httplib::Response &response) {
            response.set_content(picture, "image/jpeg");
        });
        const std::string big = FixtureJpeg(400, 300, 9).toStdString();
        tls.Get("/big.jpg", [&](const httplib::Request &, httplib::Response &response) {
            response.set_content(big, "image/jpeg");
        });
        const int port = tls.bind_to_any_port("127.0.0.1");
        std::thread thread([&] { tls.listen_after_bind(); });
        check(QStringLiteral("https://127.0.0.1:%1/").arg(port));
        tls.stop();
        thread.join();
    };
    const QString ca = dir + QStringLiteral("/ca.pem");
    const auto refused = [&](const QStringList &arguments, const char *words) {
        const RunResult run = lumora(arguments);
        EXPECT_EQ(run.exitCode, 1) << qPrintable(arguments.join(' '));
        EXPECT_TRUE(run.err.contains(QLatin1String(words))) << qPrintable(run.err);
        EXPECT_EQ(run.err.count('\n'), 1) << qPrintable(run.err);
        EXPECT_FALSE(run.err.contains("SSL peer certificate")) << qPrintable(run.err);
    };
    serve("right", [&](const QString &address) {
        refused({"get", address}, "(unknown issuer): if you trust it, give its certificate with --ca-certificate FILE");
        const RunResult trusted = lumora({"get", address, "--ca-certificate", ca, "--subdir", "tls", "--quiet"});
        EXPECT_EQ(trusted.exitCode, 0) << qPrintable(trusted.err);
        EXPECT_EQ(saved("tls").size(), 1);

        // The search keeps the file it began with: big, as continue, reaches
        // the site without being given it again.
        const RunResult thumbs = lumora({"thumbs", address + "gallery.html", "--ca-certificate", ca, "--subdir",
                                         "tlsthumbs", "--original-names", "--quiet"});
        ASSERT_EQ(thumbs.exitCode, 0) << qPrintable(thumbs.err);
        EXPECT_EQ(saved("tlsthumbs"), QStringList({"p.jpg"}));
        ASSERT_EQ(lumora({"tick", "Gallery", "--all"}).exitCode, 0);
        const RunResult bigRun = lumora({"big", "Gallery"});
        EXPECT_EQ(bigRun.exitCode, 0) << qPrintable(bigRun.err + bigRun.out);
        EXPECT_EQ(saved("tlsthumbs"), QStringList({"big.jpg"}));
    });
    serve("other", [&](const QString &address) {
        refused({"get", address, "--ca-certificate", ca}, "is for another host name (wrong host name)");
    });
    serve("expired", [&](const QString &address) { refused({"get", address, "--ca-certificate", ca}, "has expired"); });
    const RunResult missing = lumora({"get", "https://127.0.0.1:9/", "--ca-certificate", dir + "/none.pem"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.startsWith("lumora: error: --ca-certificate: cannot read the file"))
        << qPrintable(missing.err);
}
} // namespace
