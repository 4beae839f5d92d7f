// The page renderer as the crawl uses it: the real helper (lumora-render)
// against pages on 127.0.0.1 whose pictures only scripts make.
#include "render/pagerenderer.h"

#include "support/sandbox.h"
#include "scriptedsite.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>
#include <utility>

namespace {

// One answer, waited for on the event loop; the renderer's own bounds end
// every page, so no test timer is needed.
// The pages are on the machine itself: the site is where the search
// started, as the crawl tells the renderer.
RenderRequest siteRequest(const ScriptedSite &site)
{
    RenderRequest request;
    request.startHost = QStringLiteral("127.0.0.1");
    request.startPort = site.port();
    return request;
}

RenderAnswer render(PageRenderer &renderer, RenderRequest request)
{
    std::optional<RenderAnswer> answer;
    QEventLoop loop;
    renderer.render(request, [&](const RenderAnswer &a) {
        answer = a;
        loop.quit();
    });
    if (!answer)
        loop.exec();
    return *answer;
}

RenderAnswer render(PageRenderer &renderer, const ScriptedSite &site, const std::string &path, int timeBoundMs = 10000)
{
    RenderRequest request = siteRequest(site);
    request.address = site.url(path);
    request.timeBoundMs = timeBoundMs;
    request.screens = 6;
    return render(renderer, request);
}

class PageRendererTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_site = new ScriptedSite; }
    static void TearDownTestSuite() { delete s_site; }
    static inline ScriptedSite *s_site = nullptr;

    QString helper = PageRenderer::locateHelper();
};

TEST_F(PageRendererTest, TheHelperIsBuiltBesideTheProgram)
{
    ASSERT_FALSE(helper.isEmpty());
    EXPECT_TRUE(QFileInfo(helper).isExecutable());
}

TEST_F(PageRendererTest, AHelperThatCannotStartAnswersThePageWithoutHoldingTheLoop)
{
    // Started, not waited for: the answer comes from the event loop.
    PageRenderer renderer(QStringLiteral("/nonexistent/lumora-render"));
    std::optional<RenderAnswer> answer;
    renderer.render(siteRequest(*s_site), [&](const RenderAnswer &a) { answer = a; });
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_TRUE(answer->error.startsWith(QStringLiteral("the page renderer did not start")))
        << answer->error.toStdString();
    EXPECT_FALSE(renderer.busy());
}

TEST_F(PageRendererTest, PicturesMadeByScriptsAreAnsweredWithTheRenderedDocument)
{
    PageRenderer renderer(helper);
    // One helper for all three, as the crawl keeps it.
    for (const std::string page : {"/list.html", "/lazy.html", "/more.html", "/button.html"}) {
        SCOPED_TRACE(page);
        const RenderAnswer answer = render(renderer, *s_site, page);
        ASSERT_TRUE(answer.rendered()) << qPrintable(answer.error);
        EXPECT_EQ(answer.finalAddress, s_site->url(page));
        for (const QByteArray &picture : s_site->scriptedPictures(page)) {
            EXPECT_TRUE(answer.pictures.contains(picture)) << picture.constData();
            // The document is the one the scripts left: their IMG tags are in it.
            EXPECT_TRUE(answer.html.contains(picture.mid(picture.lastIndexOf('/') + 1)));
        }
    }
}

TEST_F(PageRendererTest, EveryPhotoOfTheDataAPageLoadsIsAnsweredNotOnlyTheOneItDraws)
{
    PageRenderer renderer(helper);
    const RenderAnswer answer = render(renderer, *s_site, "/viewer.html");
    ASSERT_TRUE(answer.rendered()) << qPrintable(answer.error);
    // Drawn, relative, rooted with a query, absolute, and absolute without
    // a picture's spelling but answering with one.
    for (const QByteArray &picture : s_site->scriptedPictures("/viewer.html"))
        EXPECT_TRUE(answer.pictures.contains(picture)) << picture.constData();
    // Its other addresses are no pictures: neither the page it names nor
    // the words of its data.
    EXPECT_EQ(answer.pictures.size(), s_site->scriptedPictures("/viewer.html").size())
        << answer.pictures.join(' ').constData();
}

TEST_F(PageRendererTest, EndlessScrollingIsFollowedWhileItBringsMorePictures)
{
    // Twelve screens down, twice what a page was once scrolled; each screen
    // waits for the network to settle, so the page is given the crawl's
    // own time bound.
    PageRenderer renderer(helper);
    const RenderAnswer answer = render(renderer, *s_site, "/feed.html", 20000);
    ASSERT_TRUE(answer.rendered()) << qPrintable(answer.error);
    for (const QByteArray &picture : s_site->scriptedPictures("/feed.html"))
        EXPECT_TRUE(answer.pictures.contains(picture)) << picture.constData();

    // A feed without end, and no count of idle screens to end it first:
    // its time bound ends the scrolling, not the page, and what came by
    // then is answered. The bound leaves the page far more than it needs
    // to load on a loaded machine; only the scrolling runs into it.
    RenderRequest endless = siteRequest(*s_site);
    endless.address = s_site->url("/feed.html?endless");
    endless.timeBoundMs = 8000;
    endless.screens = 1000;
    const RenderAnswer early = render(renderer, endless);
    ASSERT_TRUE(early.rendered()) << qPrintable(early.error);
    EXPECT_TRUE(early.pictures.contains(s_site->scriptedPictures("/feed.html").first()))
        << early.pictures.join(' ').constData();
}

TEST_F(PageRendererTest, AScriptThatNeverStopsRunsOutOfTimeAndTheNextPageRenders)
{
    PageRenderer renderer(helper);
    const RenderAnswer endless = render(renderer, *s_site, "/endless.html", 1500);
    EXPECT_FALSE(endless.rendered());
    EXPECT_TRUE(endless.error.contains(QLatin1String("ran out of time"))) << qPrintable(endless.error);

    const RenderAnswer next = render(renderer, *s_site, "/list.html");
    EXPECT_TRUE(next.rendered()) << qPrintable(next.error);
}

TEST_F(PageRendererTest, APageThatTakesMemoryWithoutEndIsStoppedAtTheBoundAndTheHelperRestarted)
{
    PageRenderer::Bounds bounds;
    bounds.memoryBytes = qint64(900) << 20;
    PageRenderer renderer(helper, bounds);
    const RenderAnswer hungry = render(renderer, *s_site, "/hungry.html", 30000);
    EXPECT_FALSE(hungry.rendered());
    EXPECT_TRUE(hungry.error.contains(QLatin1String("memory"))) << qPrintable(hungry.error);
    EXPECT_GT(renderer.peakMemoryBytes(), bounds.memoryBytes);

    const RenderAnswer next = render(renderer, *s_site, "/list.html");
    EXPECT_TRUE(next.rendered()) << qPrintable(next.error);
}

TEST_F(PageRendererTest, ThePageGoesThroughTheSearchsProxyWithItsLoginUserAgentAndTheStartHostsLogin)
{
    Sandbox sandbox;
    TinyproxyFixture proxy(sandbox.path(), "proxyuser", "proxypass");
    ASSERT_TRUE(proxy.available()) << proxy.error(); // the Makefile installs it: not a reason to skip
    PageRenderer renderer(helper);

    RenderRequest request = siteRequest(*s_site);
    request.address = s_site->url("/private/list.html");
    request.timeBoundMs = 10000;
    request.loginHost = QStringLiteral("127.0.0.1");
    request.loginUser = QStringLiteral("reader");
    request.loginPassword = QStringLiteral("secret");
    request.userAgent = "LumoraTest/1.0";
    // First without a proxy, then through one: the same renderer starts
    // its engine again for the proxy.
    for (const bool throughProxy : {false, true}) {
        SCOPED_TRACE(throughProxy ? "through the proxy" : "direct");
        if (throughProxy) {
            request.proxyHost = QStringLiteral("127.0.0.1");
            request.proxyPort = proxy.port();
            request.proxyUser = QStringLiteral("proxyuser");
            request.proxyPassword = QStringLiteral("proxypass");
        }
        const std::size_t before = s_site->seen().size();
        const RenderAnswer answer = render(renderer, request);
        ASSERT_TRUE(answer.rendered()) << qPrintable(answer.error);
        for (const QByteArray &picture : s_site->scriptedPictures("/private/list.html"))
            EXPECT_TRUE(answer.pictures.contains(picture)) << picture.constData();

        const auto seen = s_site->seen();
        bool pageServed = false;
        for (std::size_t i = before; i < seen.size(); ++i) {
            // Every request the engine made went the way asked: tinyproxy
            // marks what it forwards with Via, and keeps its own login.
            EXPECT_EQ(seen[i].headers.count("Via"), throughProxy ? 1u : 0u) << seen[i].path;
            EXPECT_EQ(seen[i].headers.count("Proxy-Authorization"), 0u) << seen[i].path;
            EXPECT_EQ(seen[i].headers.count("User-Agent") ? seen[i].headers.at("User-Agent") : std::string(),
                      "LumoraTest/1.0")
                << seen[i].path;
            if (seen[i].path == "/private/list.html" && seen[i].headers.count("Authorization"))
                pageServed = true;
        }
        EXPECT_TRUE(pageServed);
    }
}

TEST_F(PageRendererTest, AMissingHelperOrAnUnknownPageGivesAReasonNotAHang)
{
    PageRenderer missing(QStringLiteral("/nonexistent/lumora-render"));
    const RenderAnswer none = render(missing, *s_site, "/list.html");
    EXPECT_FALSE(none.rendered());
    EXPECT_FALSE(none.error.isEmpty());

    // A page the server does not have still renders (its error page): the
    // crawl decides what a 404 means, not the renderer.
    PageRenderer renderer(helper);
    const RenderAnswer gone = render(renderer, *s_site, "/gone.html");
    EXPECT_TRUE(gone.pictures.isEmpty());
}

} // namespace

namespace {
// Runs openssl in dir; 0 when it succeeded.
int openSsl(const QString &dir, const QString &arguments)
{
    return std::system(
        QStringLiteral("cd %1 && openssl %2 >/dev/null 2>&1").arg(dir, arguments).toLocal8Bit().constData());
}
} // namespace

// The engine checks a server's certificate itself; one signed by the
// authority the search trusts by file (--ca-certificate) renders, and
// nothing else the engine refuses is let through: no file, another
// authority's file, or the right authority's certificate for another host.
TEST_F(PageRendererTest, APrivateAuthorityGivenByFileIsTrustedForItsOwnCertificatesOnly)
{
    Sandbox sandbox;
    const QString dir = sandbox.path() + QStringLiteral("/tls");
    QDir().mkpath(dir);
    ASSERT_EQ(openSsl(dir, "req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj /CN=Private-CA"),
              0);
    ASSERT_EQ(openSsl(dir,
                      "req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other-ca.pem -days 2 "
                      "-subj /CN=Other-CA"),
              0);
    ASSERT_EQ(openSsl(dir, "req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1"), 0);
    for (const auto &[name, altName] :
         {std::pair{"right", "IP:127.0.0.1"}, std::pair{"elsewhere", "DNS:elsewhere.example"}}) {
        QFile ext(dir + "/" + name + ".ext");
        ASSERT_TRUE(ext.open(QIODevice::WriteOnly));
        ext.write(QByteArray("subjectAltName=") + altName + "\n");
        ext.close();
        ASSERT_EQ(openSsl(dir,
                          QStringLiteral("x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
                                         "-out %1.pem -days 2 -extfile %1.ext")
                              .arg(QLatin1String(name))),
                  0);
    }

    const struct
    {
        const char *name;
        const char *certificate;
        QString caFile;
        bool trusted;
    } cases[] = {{"its authority", "right", dir + "/ca.pem", true},
                 {"no file", "right", QString(), false},
                 {"another authority", "right", dir + "/other-ca.pem", false},
                 {"another host's certificate", "elsewhere", dir + "/ca.pem", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        httplib::SSLServer tls((dir + "/" + c.certificate + ".pem").toLocal8Bit().constData(),
                               (dir + "/server.key").toLocal8Bit().constData());
        std::atomic<int> pages{0};
        tls.Get("/", [&](const httplib::Request &, httplib::Response &response) {
            ++pages;
            response.set_content("<html><body><script>const i = document.createElement('img'); i.src = 'made.png';"
                                 "document.body.appendChild(i);</script></body></html>",
                                 "text/html");
        });
        tls.Get("/made.png", [](const httplib::Request &, httplib::Response &response) {
            response.set_content(std::string("\x89PNG\r\n\x1a\n", 8), "image/png");
        });
        const int port = tls.bind_to_any_port("127.0.0.1");
        std::thread thread([&] { tls.listen_after_bind(); });

        // A helper of its own: the engine remembers a certificate it let through.
        PageRenderer renderer(helper);
        RenderRequest request;
        request.address = QByteArray("https://127.0.0.1:") + QByteArray::number(port) + "/";
        request.startHost = QStringLiteral("127.0.0.1");
        request.startPort = port;
        request.timeBoundMs = 10000;
        request.caFile = c.caFile;
        const RenderAnswer answer = render(renderer, request);
        const QByteArray made = request.address + "made.png";
        if (c.trusted) {
            EXPECT_TRUE(answer.rendered()) << qPrintable(answer.error);
            EXPECT_TRUE(answer.pictures.contains(made));
            EXPECT_EQ(pages.load(), 1);
        } else {
            EXPECT_FALSE(answer.pictures.contains(made));
            EXPECT_EQ(pages.load(), 0);
        }
        tls.stop();
        thread.join();
    }
}
