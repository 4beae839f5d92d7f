// A rendered page reaches only what a reader of it would load: hostile
// pages against servers on other loopback ports (IPv4 and IPv6) that count
// every connection made to them, through the real helper (lumora-render).
#include "render/pagerenderer.h"
#include "render/requestpolicy.h"

#include "loopbackservers.h"

#include <QBuffer>
#include <QEventLoop>
#include <QImage>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>
#include <optional>
#include <thread>

namespace {

// A service on the machine that a page must never reach: it counts every
// connection, whatever is sent on it (a request, a WebSocket handshake, a
// TLS greeting), and closes it.
class ConnectionCounter
{
public:
    // Binds to the loopback address with port 0, so the system picks a free port, then reads that
    // port back with getsockname.
    explicit ConnectionCounter(bool ipv6)
    {
        m_listener = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (ipv6) {
            sockaddr_in6 address{};
            address.sin6_family = AF_INET6;
            address.sin6_addr = in6addr_loopback;
            ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
            socklen_t length = sizeof address;
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
            m_port = ntohs(address.sin6_port);
        } else {
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
            socklen_t length = sizeof address;
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
            m_port = ntohs(address.sin_port);
        }
        ::listen(m_listener, 64);
        // Polls with a 100 ms time-out so the stop flag is checked at least that often; the
        // destructor depends on this to join.
        m_thread = std::thread([this] {
            pollfd watch{m_listener, POLLIN, 0};
            while (!m_stop) {
                if (::poll(&watch, 1, 100) > 0) {
                    const int connection = ::accept(m_listener, nullptr, nullptr);
                    if (connection >= 0) {
                        // Its first bytes, when they come at once, say what it was.
                        pollfd reading{connection, POLLIN, 0};
                        char first[200] = {};
                        // Waits up to 200 ms for the first bytes; the buffer was zeroed and recv
                        // reads one byte short of its size, so it stays NUL-terminated.
                        if (::poll(&reading, 1, 200) > 0)
                            ::recv(connection, first, sizeof first - 1, 0);
                        std::string line(first);
                        // Keeps the first line only, e.g. "GET /fetch HTTP/1.1\r\nHost: ..."
                        // becomes "GET /fetch HTTP/1.1"; binary data such as a TLS greeting is cut
                        // at its first NUL byte.
                        line = line.substr(0, line.find('\r'));
                        {
                            std::lock_guard lock(m_mutex);
                            m_seen.push_back(line.empty() ? std::string(kNothingSent) : line);
                        }
                        // Incremented after the line is recorded, so once connections() is above
                        // zero, seen() already names that connection.
                        ++m_connections;
                        ::close(connection);
                    }
                }
            }
        });
    }
    // Setting the stop flag and joining can take up to one poll time-out of 100 ms.
    ~ConnectionCounter()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }
    int connections() const { return m_connections; }
    static constexpr const char *kNothingSent = "(nothing sent)";
    // The first line of each connection.
    std::string seen() const
    {
        std::lock_guard lock(m_mutex);
        std::string all;
        for (const std::string &line : m_seen)
            all += line + "\n";
        return all;
    }

private:
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_seen;
    std::thread m_thread;
};

// A real 4x4 PNG, so the page's own picture can load and show up in the answer's pictures.
std::string png()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// matched again: ":V/" to ":4000/" continues after ":4000/".
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Every way a page may reach for a service on the machine, or send
// something: V is the counting server on 127.0.0.1, W the one on ::1. Its
// own picture is made by its script, so only a rendering finds it.
const char kHostilePage[] = R"(<html><head>
<link rel="stylesheet" href="http://127.0.0.1:V/style.css">
<style>body { background: url(http://127.0.0.1:V/background.png); }</style>
</head><body>
<img src="http://127.0.0.1:V/img.png">
<iframe src="http://127.0.0.1:V/frame.html"></iframe>
<iframe name="sink"></iframe>
<form id="post" method="post" action="http://127.0.0.1:V/form" target="sink"><input name="a" value="b"></form>
<div id="gallery"></div>
<script>
const own = document.createElement('img');
own.src = 'pictures/own.png';
document.getElementById('gallery').appendChild(own);
const quiet = p => p.catch(() => {});
quiet(fetch('http://127.0.0.1:V/fetch'));
quiet(fetch('http://localhost:V/localhost'));
quiet(fetch('http://[::1]:W/ipv6'));
quiet(fetch('http://0.0.0.0:V/zero'));
quiet(fetch('http://2130706433:V/decimal'));
quiet(fetch('/post-here', { method: 'POST', body: 'x' }));
const xhr = new XMLHttpRequest();
xhr.open('GET', 'http://127.0.0.1:V/xhr');
xhr.send();
try { new WebSocket('ws://127.0.0.1:V/socket'); } catch (e) {}
try { new WebSocket('ws://' + location.host + '/socket-here'); } catch (e) {}
navigator.sendBeacon('http://127.0.0.1:V/beacon', 'x');
navigator.sendBeacon('/beacon-here', 'x');
document.getElementById('post').submit();
</script></body></html>)";

// Members are built in declaration order before this constructor runs, so both counters already
// have their ports here.
class SiteWithServicesBeside : public ::testing::Test
{
protected:
    SiteWithServicesBeside()
    {
        const std::string v = std::to_string(m_v4.port());
        const std::string w = std::to_string(m_v6.port());
        // Every ":V/" becomes the IPv4 counter's port and every ":W/" the IPv6 one's, in hosts
        // written as names, numbers or brackets alike; relative paths and location.host stay on
        // the site.
        const std::string page = replaced(replaced(replaced(kHostilePage, ":V/", ":" + v + "/"), ":V?", ":" + v + "?"),
                                          ":W/", ":" + w + "/");
        const std::string to = "http://127.0.0.1:" + v;
        httplib::Server &server = m_site.server();
        server.Get("/hostile.html",
                   [page](const httplib::Request &, httplib::Response &r) { r.set_content(page, "text/html"); });
        // from is a string literal, so the pointer captured by each handler stays valid for the
        // server's life.
        for (const char *from : {"/to-loopback.png", "/to-loopback-frame", "/to-loopback-fetch"})
            server.Get(from, [to, from](const httplib::Request &, httplib::Response &r) {
                r.set_redirect(to + from + std::string("-landed"));
            });
        // Over TLS the engine asks its proxy to CONNECT.
        server.Get("/to-loopback-tls.png", [v](const httplib::Request &, httplib::Response &r) {
            r.set_redirect("https://127.0.0.1:" + v + "/to-loopback-tls.png-landed");
        });
        server.Get("/pictures/own.png",
                   [](const httplib::Request &, httplib::Response &r) { r.set_content(png(), "image/png"); });
        // Three pages that each leave for /elsewhere.html, by script, by meta refresh or by a form
        // submit, each also holding the site's own picture.
        for (const char *name : {"location", "refresh", "form"}) {
            const std::string step = name == std::string("location")
                ? "<script>setTimeout(() => { location.href = '/elsewhere.html'; }, 50);</script>"
                : name == std::string("refresh")
                ? "<meta http-equiv=\"refresh\" content=\"0; url=/elsewhere.html\">"
                : "<form id=f "
                  "action=\"/elsewhere.html\"></form><script>document.getElementById('f').submit();</script>";
            server.Get(
                "/leave-by-" + std::string(name) + ".html", [step](const httplib::Request &, httplib::Response &r) {
                    r.set_content("<html><head>" + step + "</head><body><img src=\"pictures/own.png\"></body></html>",
                                  "text/html");
                });
        }
        server.Get("/redirected-picture.html", [](const httplib::Request &, httplib::Response &r) {
            r.set_content("<html><body><img src=\"/to-loopback.png\"><img src=\"/to-loopback-tls.png\"><iframe "
                          "src=\"/to-loopback-frame\"></iframe>"
                          "<script>fetch('/to-loopback-fetch').catch(() => {});</script></body></html>",
                          "text/html");
        });
        // Started only after every route is registered.
        m_site.start();
    }

    // The site is named as the start place, so the request policy lets its host and port through
    // while the counters on other ports stay refused.
    RenderAnswer render(const std::string &path)
    {
        RenderRequest request;
        request.address = m_site.url(path);
        request.timeBoundMs = 10000;
        request.startHost = QStringLiteral("127.0.0.1");
        request.startPort = m_site.port();
        std::optional<RenderAnswer> answer;
        QEventLoop loop;
        // The renderer's own bounds end every page.
        m_renderer.render(request, [&](const RenderAnswer &a) {
            answer = a;
            loop.quit();
        });
        // If the callback already ran before render returned, no loop is entered; otherwise the
        // loop runs until the callback quits it.
        if (!answer)
            loop.exec();
        return *answer;
    }

    // Prefix match over every path the site logged, so "/to-loopback.png" also matches
    // "/to-loopback.png-landed".
    bool siteSaw(const std::string &prefix) const
    {
        for (const auto &seen : m_site.seen())
            if (seen.path.starts_with(prefix))
                return true;
        return false;
    }

    // These counters are declared before the site and renderer, so they are built first and
    // destroyed last.
    ConnectionCounter m_v4{false};
    ConnectionCounter m_v6{true};
    LoopbackHttpServer m_site;
    // Renders through the helper located by PageRenderer, the helper's proxy included.
    PageRenderer m_renderer{PageRenderer::locateHelper()};
};

TEST_F(SiteWithServicesBeside, NothingOfAHostilePageReachesThemAndItsOwnPictureIsStillFound)
{
    const RenderAnswer answer = render("/hostile.html");
    // The page must still render even though most of its requests are refused.
    ASSERT_TRUE(answer.rendered()) << qPrintable(answer.error);
    // The script-made picture is found only if the script ran, and its relative path resolves
    // against the site.
    EXPECT_TRUE(answer.pictures.contains(m_site.url("/pictures/own.png"))) << answer.pictures.join(' ').constData();

    // Every kind was tried and refused, and the answer says which and why.
    for (const char *kind :
         {"WebSocket (2", "beacon or ping (2", "method POST (2", "to the machine or its local network ("})
        EXPECT_TRUE(answer.refusedWhy.contains(QLatin1String(kind))) << kind << ": " << qPrintable(answer.refusedWhy);
    // fetch x5, XHR, img, CSS x2 and iframe to the machine; two
    // WebSockets, two beacons, two POSTs.
    EXPECT_GE(answer.refused, 16) << qPrintable(answer.refusedWhy);

    // Nothing reached them, not even a connection made ready ahead of a
    // request.
    EXPECT_EQ(m_v4.connections(), 0) << m_v4.seen();
    // A zero count also rules out a bare connection opened ahead of a request, since the counter
    // counts accepts, not requests.
    EXPECT_EQ(m_v6.connections(), 0) << m_v6.seen();
    // The site itself got no POST, beacon or WebSocket.
    EXPECT_FALSE(siteSaw("/post-here"));
    // The relative beacon, POST and WebSocket targets lie on the allowed site, so these show that
    // they are refused by kind, not by address.
    EXPECT_FALSE(siteSaw("/beacon-here"));
    EXPECT_FALSE(siteSaw("/socket-here"));
}

// The guard sees requests, not the sockets under them, nor the second
// step of a redirect of a picture, a frame or a fetch: the helper's proxy
// sees every connection, so not even a bare one reaches the services.
TEST_F(SiteWithServicesBeside, NoConnectionAtAllReachesThemNotEvenByARedirectedPicture)
{
    // Both renderings run against the same counters, so a connection caused by either would show
    // in the counts checked below.
    render("/hostile.html");
    const RenderAnswer redirected = render("/redirected-picture.html");
    ASSERT_TRUE(redirected.rendered()) << qPrintable(redirected.error);
    // The site was asked, the place it sent the engine to was not: each
    // second step was refused (by the guard where it sees one, else by the
    // proxy, over TLS as a CONNECT) and counted.
    for (const char *from : {"/to-loopback.png", "/to-loopback-tls.png", "/to-loopback-frame", "/to-loopback-fetch"})
        EXPECT_TRUE(siteSaw(from)) << from;
    // One refusal for each of the four redirect targets: picture, TLS picture, frame and fetch.
    EXPECT_GE(redirected.refused, 4) << qPrintable(redirected.refusedWhy);
    EXPECT_TRUE(redirected.refusedWhy.contains(QLatin1String("to the machine or its local network")))
        << qPrintable(redirected.refusedWhy);
    // The TLS redirect would show up here as a connection carrying a binary greeting, had the
    // proxy let its CONNECT through.
    EXPECT_EQ(m_v4.connections(), 0) << m_v4.seen();
    EXPECT_EQ(m_v6.connections(), 0) << m_v6.seen();
}

TEST_F(SiteWithServicesBeside, APageThatLeavesForAnotherAddressEndsItsRenderingWithTheReason)
{
    for (const char *way : {"location", "refresh", "form"}) {
        SCOPED_TRACE(way);
        // Each page moves to another page of the same site, which still ends the rendering.
        const RenderAnswer answer = render("/leave-by-" + std::string(way) + ".html");
        EXPECT_FALSE(answer.rendered());
        // The error names both the cause and the target address.
        EXPECT_TRUE(answer.error.contains(QLatin1String("went to another address"))) << qPrintable(answer.error);
        EXPECT_TRUE(answer.error.contains(QLatin1String("/elsewhere.html"))) << qPrintable(answer.error);
        // No final address is given for a page that left.
        EXPECT_TRUE(answer.finalAddress.isEmpty());
    }
    // Blocked before it left: the other page was never asked for.
    EXPECT_FALSE(siteSaw("/elsewhere.html"));
}

TEST(RequestPolicy, AddressesOfTheMachineAndItsNetworksAreTold)
{
    const struct
    {
        const char *address;
        bool local;
    } cases[] = {
        {"127.0.0.1", true},
        {"127.8.9.10", true},
        {"0.0.0.0", true},
        {"10.1.2.3", true},
        {"172.16.0.1", true},
        {"172.31.255.255", true},
        {"172.32.0.1", false},
        {"192.168.1.1", true},
        {"169.254.169.254", true},
        {"100.64.0.1", true},
        {"224.0.0.251", true},
        {"255.255.255.255", true},
        {"2130706433", true},
        {"0x7f.1", true},
        {"::1", true},
        {"[::1]", true},
        {"::", true},
        {"fe80::1%eth0", true},
        {"fd12:3456::1", true},
        {"fc00::1", true},
        {"::ffff:127.0.0.1", true},
        {"::ffff:192.168.0.1", true},
        {"64:ff9b::a00:1", true},
        {"ff02::1", true},
        {"93.184.216.34", false},
        {"8.8.8.8", false},
        {"2606:4700::1111", false},
        {"::ffff:8.8.8.8", false},
        {"example.org", false},
        {"", false},
    };
    // Hosts that are not literal addresses, such as "example.org" and the empty string, count as
    // not local.
    for (const auto &c : cases)
        EXPECT_EQ(isLocalNetworkAddress(QString::fromLatin1(c.address)), c.local) << c.address;
}

TEST(RequestPolicy, OnlyGetsOverHttpToTheWebOrTheStartPlaceGo)
{
    const StartPlace start{QStringLiteral("192.168.1.20"), 8080};
    // Stub resolver: "router.home" gives one public and one local address, "example.org" only a
    // public one, and any other host nothing.
    const auto resolve = [](const QString &host) -> QList<QString> {
        if (host == u"router.home")
            return {QStringLiteral("93.184.216.34"), QStringLiteral("192.168.1.1")};
        if (host == u"example.org")
            return {QStringLiteral("93.184.216.34")};
        // A name that resolves to nothing is not refused for its address, as the "unknown.example"
        // case shows.
        return {};
    };
    const struct
    {
        const char *method;
        RenderedRequestKind kind;
        const char *scheme;
        const char *host;
        int port;
        // The text each refusal must equal; a request that goes gets an empty string.
        const char *refusal; // empty: it goes
    } cases[] = {
        {"GET", RenderedRequestKind::Ordinary, "https", "example.org", -1, ""},
        {"GET", RenderedRequestKind::Ordinary, "http", "unknown.example", -1, ""},
        {"GET", RenderedRequestKind::Ordinary, "http", "192.168.1.20", 8080, ""},
        {"GET", RenderedRequestKind::Ordinary, "http", "192.168.1.20", 8081, "to the machine or its local network"},
        {"GET", RenderedRequestKind::Ordinary, "http", "192.168.1.20", -1, "to the machine or its local network"},
        {"GET", RenderedRequestKind::Ordinary, "http", "router.home", -1, "to the machine or its local network"},
        {"GET", RenderedRequestKind::Ordinary, "http", "localhost", 8080, "to the machine or its local network"},
        {"GET", RenderedRequestKind::Ordinary, "http", "app.localhost", -1, "to the machine or its local network"},
        {"GET", RenderedRequestKind::Ordinary, "ftp", "example.org", -1, "scheme ftp"},
        {"POST", RenderedRequestKind::Ordinary, "https", "example.org", -1, "method POST"},
        {"POST", RenderedRequestKind::Ordinary, "http", "192.168.1.20", 8080, "method POST"},
        {"GET", RenderedRequestKind::WebSocket, "ws", "192.168.1.20", 8080, "WebSocket"},
        {"POST", RenderedRequestKind::Beacon, "https", "example.org", -1, "beacon or ping"},
        {"POST", RenderedRequestKind::Report, "https", "example.org", -1, "report"},
    };
    // The start place admits its exact host and port only: port 8081 or the default port on the
    // same host are refused like any local address, and a POST to it is still refused by method.
    for (const auto &c : cases)
        EXPECT_EQ(requestRefusal(c.method, c.kind, QString::fromLatin1(c.scheme), QString::fromLatin1(c.host), c.port,
                                 start, resolve),
                  QString::fromLatin1(c.refusal))
            << c.method << ' ' << c.scheme << "://" << c.host << ':' << c.port;
}

TEST(RequestPolicy, RefusalsAreCountedByReasonWithAFewAddresses)
{
    RefusedRequests refused;
    EXPECT_TRUE(refused.summary().isEmpty());
    // Five refusals for one reason; the summary lists only the first three addresses with the full
    // count.
    for (int i = 0; i < 5; ++i)
        refused.add(QStringLiteral("WebSocket"), QStringLiteral("ws://127.0.0.1:%1/").arg(i));
    refused.add(QStringLiteral("method POST"), QStringLiteral("http://a/"));
    EXPECT_EQ(refused.count(), 6);
    // Reasons appear in the order they were first added, each as "reason (count: addresses)" and
    // separated by "; ".
    EXPECT_EQ(refused.summary(),
              QStringLiteral("refused 6 of its requests: WebSocket (5: ws://127.0.0.1:0/, "
                             "ws://127.0.0.1:1/, ws://127.0.0.1:2/); method POST (1: http://a/)"));
}

} // namespace
