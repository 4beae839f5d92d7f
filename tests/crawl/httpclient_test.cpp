/*
 * Tests HttpClient against local servers. A cpp-httplib server answers fixed routes; raw and
 * trickling servers send hand-written responses; a self-signed TLS listener checks trust. Each
 * client runs on the shared CurlMulti. A Recorder attached to its signals writes down the order of
 * headerBegin, headerEnd, dataReceived, documentEnd and requestDone, plus the body and outcome,
 * and waitFor runs until requestDone has come. The checks cover redirection limits, schemes,
 * failure wording, header and body limits, compression, connection reuse, aborting and releasing a
 * client from its own handlers, handle reuse after a failure, body sinks, and the joined trust
 * bundle TrustBundle writes.
 */
#include "net/curlmulti.h"
#include "net/httpclient.h"
#include "net/trustbundle.h"

#include "gzipped.h"
#include "loopbackservers.h"
#include "support/sandbox.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>

namespace {

// Runs one request and writes down its events in the order they came.
struct Recorder
{
    // Event names in arrival order; repeated data events are folded into one entry, so the list
    // does not depend on how many chunks the body came in.
    QStringList events;
    QByteArray body;
    QList<QByteArray> headerLines;
    HttpOutcome outcome;
    // Summed across every dataReceived; at documentEnd it must equal the outcome's bytesReceived,
    // so no chunk goes unreported.
    qint64 reported = 0; // bytes the data events told of
    bool done = false;

    void attach(HttpClient *client)
    {
        QObject::connect(client, &HttpClient::headerBegin, client, [this](HttpClient *) { events << "begin"; });
        QObject::connect(client, &HttpClient::headerEnd, client, [this](HttpClient *c) {
            events << "end";
            headerLines = c->headerLines();
        });
        QObject::connect(client, &HttpClient::dataReceived, client, [this](HttpClient *, qint64 bytes) {
            if (events.isEmpty() || events.last() != "data")
                events << "data";
            reported += bytes;
        });
        QObject::connect(client, &HttpClient::documentEnd, client, [this](HttpClient *c) {
            events << "docend";
            body = c->body();
            EXPECT_EQ(reported, c->outcome().bytesReceived);
        });
        QObject::connect(client, &HttpClient::requestDone, client, [this](HttpClient *c) {
            events << "done";
            outcome = c->outcome();
            done = true;
        });
    }
};

class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &s = server.server();
        s.Get("/page", [](const httplib::Request &, httplib::Response &r) {
            r.set_content("<html><title>t</title></html>", "text/html");
        });
        // Each /hop/N answers with a redirect to /hop/N-1 until /hop/0 gives the final body, so
        // /hop/5 takes five redirections and /hop/6 takes six. Every intermediate answer carries
        // X-Hop, so a test can see whether headers from earlier hops leak into the reported ones.
        s.Get(R"(/hop/(\d+))", [this](const httplib::Request &q, httplib::Response &r) {
            const int n = std::stoi(q.matches[1]);
            if (n == 0) {
                r.set_header("X-Final", "yes");
                r.set_content("final body", "text/plain");
            } else {
                r.set_redirect(server.url("/hop/" + std::to_string(n - 1)).toStdString());
                r.set_header("X-Hop", std::to_string(n));
            }
        });
        s.Get("/to-ftp",
              [](const httplib::Request &, httplib::Response &r) { r.set_redirect("ftp://127.0.0.1:1/secret"); });
        s.Get("/to-file", [](const httplib::Request &, httplib::Response &r) { r.set_redirect("file:///etc/passwd"); });
        s.Get("/missing", [](const httplib::Request &, httplib::Response &r) {
            r.status = 404;
            r.set_content("not here", "text/html");
        });
        s.Get("/big", [](const httplib::Request &, httplib::Response &r) {
            r.set_content(std::string(200000, 'x'), "image/jpeg");
        });
        server.start();
    }

    // Clients are children of owner. The members are destroyed in reverse order, so owner deletes
    // any remaining clients before multi and server go away.
    HttpClient *make(const QByteArray &url, Recorder &recorder)
    {
        HttpRequest request;
        request.url = url;
        request.userAgent = "Lumora-test";
        request.referrer = "http://127.0.0.1/ref.html";
        request.tag = 3;
        auto *client = new HttpClient(multi, request, &owner);
        recorder.attach(client);
        return client;
    }

    LoopbackHttpServer server;
    CurlMulti multi;
    QObject owner;
};

TEST_F(HttpClientTest, ReportsEventsInOrderWithTheRequestSettings)
{
    Recorder r;
    make(server.url("/page"), r)->start();
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    EXPECT_EQ(r.events, QStringList({"begin", "end", "data", "docend", "done"}));
    EXPECT_EQ(r.body, "<html><title>t</title></html>");
    EXPECT_TRUE(r.outcome.wholeBody());
    EXPECT_EQ(r.outcome.httpStatus, 200);
    ASSERT_FALSE(r.headerLines.isEmpty());
    EXPECT_TRUE(r.headerLines.first().startsWith("HTTP/1."));
    EXPECT_TRUE(r.headerLines.contains("Content-Type: text/html"));

    // The server records each request it received, which lets the test inspect the headers the
    // client actually sent.
    const auto seen = server.seenAtLeast(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].version, "HTTP/1.1");
    // A picture's bytes are asked for as they are stored.
    EXPECT_EQ(seen[0].headers.count("Accept-Encoding"), 0u);
    EXPECT_EQ(seen[0].headers.at("User-Agent"), "Lumora-test");
    EXPECT_EQ(seen[0].headers.at("Referer"), "http://127.0.0.1/ref.html");
    EXPECT_EQ(seen[0].headers.at("Accept"), "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
}

TEST_F(HttpClientTest, FollowsFiveRedirectionsAndReportsOnlyTheFinalHeaders)
{
    Recorder r;
    make(server.url("/hop/5"), r)->start();
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    EXPECT_EQ(r.events, QStringList({"begin", "end", "data", "docend", "done"}));
    EXPECT_EQ(r.body, "final body");
    EXPECT_EQ(r.outcome.result, CURLE_OK);
    EXPECT_TRUE(r.headerLines.contains("X-Final: yes"));
    for (const QByteArray &line : r.headerLines)
        EXPECT_FALSE(line.startsWith("X-Hop")) << line.constData();
}

TEST_F(HttpClientTest, FailsOnTheSixthRedirectionAndOnOtherSchemes)
{
    struct Case
    {
        const char *path;
        CURLcode expected;
    };
    // /hop/6 needs six redirections and fails with too many redirects; /to-ftp redirects to a
    // scheme the client refuses.
    for (const Case c : {Case{"/hop/6", CURLE_TOO_MANY_REDIRECTS}, Case{"/to-ftp", CURLE_UNSUPPORTED_PROTOCOL}}) {
        Recorder r;
        make(server.url(c.path), r)->start();
        ASSERT_TRUE(waitFor([&] { return r.done; })) << c.path;
        EXPECT_EQ(r.outcome.result, c.expected) << c.path;
        EXPECT_FALSE(r.outcome.wholeBody()) << c.path;
        // Neither case may hand on the body of the final hop.
        EXPECT_NE(r.body, "final body") << c.path;
        // A failed request still ends with requestDone.
        EXPECT_EQ(r.events.last(), "done");
    }
}

TEST_F(HttpClientTest, ErrorStatusIsAnOrdinaryResponse)
{
    Recorder r;
    make(server.url("/missing"), r)->start();
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    EXPECT_EQ(r.events, QStringList({"begin", "end", "data", "docend", "done"}));
    EXPECT_EQ(r.outcome.result, CURLE_OK);
    EXPECT_EQ(r.outcome.httpStatus, 404);
    EXPECT_EQ(r.body, "not here");
}

TEST_F(HttpClientTest, EveryFailureIsToldInWords)
{
    // Before, a status came as a bare number and libcurl's result as its
    // code in some places.
    struct Case
    {
        std::string statusLine;
        std::string expected;
    };
    // RawResponseServer sends the status line exactly as written, so the text after the code is
    // under the test's control. The 200 case has no failure text at all.
    const Case cases[] = {
        {"HTTP/1.0 404 Not Found", "HTTP status 404 Not Found"},
        // The server's own words win over the standard ones ...
        {"HTTP/1.0 404 Gone Fishing", "HTTP status 404 Gone Fishing"},
        // ... and stand in for them when it sent none.
        {"HTTP/1.0 503", "HTTP status 503 Service Unavailable"},
        {"HTTP/1.0 429 ", "HTTP status 429 Too Many Requests"},
        // A code nobody named keeps its number alone.
        {"HTTP/1.0 599", "HTTP status 599"},
        {"HTTP/1.0 200 OK", ""},
    };
    for (const Case &c : cases) {
        RawResponseServer raw(c.statusLine + "\r\nContent-Type: text/html\r\nContent-Length: 2\r\n\r\nno");
        Recorder r;
        make(raw.url("/x"), r)->start();
        ASSERT_TRUE(waitFor([&] { return r.done; })) << c.statusLine;
        EXPECT_EQ(r.outcome.failureText().toStdString(), c.expected) << c.statusLine;
    }
    Recorder unresolved;
    make(unresolvableAddress("/x"), unresolved)->start();
    ASSERT_TRUE(waitFor([&] { return unresolved.done; }));
    EXPECT_EQ(unresolved.outcome.failureText().toStdString(), "transfer failed: Couldn't resolve host name");

    // A request libcurl refuses before it starts (an address past its 8 MB
    // input limit) says what libcurl said, not a malformed address.
    Recorder refused;
    // The address is 9 MiB, past the 8 MB input bound the existing comment names.
    HttpClient *client = make("http://127.0.0.1/" + QByteArray(9 * 1024 * 1024, 'a'), refused);
    // start reports the refusal at once, yet requestDone still follows, so a caller can rely on it
    // in every case.
    EXPECT_FALSE(client->start());
    ASSERT_TRUE(waitFor([&] { return refused.done; }));
    EXPECT_EQ(refused.outcome.result, CURLE_BAD_FUNCTION_ARGUMENT);
    EXPECT_EQ(refused.outcome.failureText().toStdString(),
              "transfer failed: A libcurl function was given a bad argument");
}

TEST_F(HttpClientTest, AFailedTransferFailsOnlyItsOwnAddress)
{
    // Before, the easy handle of a transfer that failed went back to the
    // spare handles unable to take the next request's settings: every later
    // request given that handle failed as a malformed address, and the
    // server never saw it.
    struct Case
    {
        QByteArray url;
        CURLcode expected;
    };
    // The unresolvable host never reaches the server; the two redirections do, and fail only when
    // the client sees their targets.
    const Case cases[] = {
        {unresolvableAddress("/p.html"), CURLE_COULDNT_RESOLVE_HOST},
        {server.url("/to-file"), CURLE_UNSUPPORTED_PROTOCOL},
        {server.url("/to-ftp"), CURLE_UNSUPPORTED_PROTOCOL},
    };
    int healthyRequests = 0;
    for (const Case &c : cases) {
        Recorder failing;
        HttpClient *failed = make(c.url, failing);
        failed->start();
        ASSERT_TRUE(waitFor([&] { return failing.done; })) << c.url.constData();
        EXPECT_EQ(failing.outcome.result, c.expected) << c.url.constData();
        delete failed; // its handle goes back for the next request

        // One at a time, then eight at once, as the fetch slots ask.
        for (const int atOnce : {1, 1, 1, 8}) {
            // Eight recorders cover the largest batch. The clients are deleted below before the
            // array goes away, so no handler can write to a recorder that is gone.
            std::array<Recorder, 8> healthy;
            std::vector<HttpClient *> clients;
            for (int i = 0; i < atOnce; ++i) {
                clients.push_back(make(server.url("/page"), healthy[std::size_t(i)]));
                clients.back()->start();
            }
            for (int i = 0; i < atOnce; ++i) {
                const Recorder &r = healthy[std::size_t(i)];
                ASSERT_TRUE(waitFor([&] { return r.done; })) << c.url.constData();
                EXPECT_EQ(r.outcome.result, CURLE_OK) << c.url.constData() << " " << atOnce << " " << i;
                EXPECT_EQ(r.body, "<html><title>t</title></html>") << c.url.constData();
            }
            healthyRequests += atOnce;
            for (HttpClient *client : clients)
                delete client;
        }
    }
    // The two redirections were asked of the server too.
    const auto seen = server.seenAtLeast(std::size_t(healthyRequests) + 2);
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const auto &s) { return s.path == "/page"; }),
              healthyRequests);
}

TEST_F(HttpClientTest, ABodyWithoutLengthEndsAtItsLimitAndKeepsWhatCame)
{
    // Before, a page without a length read on for as long as its server
    // sent, keeping nothing past the limit.
    TricklingServer endless("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n");
    Recorder r;
    HttpRequest request;
    request.url = endless.url("/endless.html");
    request.bodyLimit = 1000;
    auto *client = new HttpClient(multi, request, &owner);
    r.attach(client);
    client->start();
    ASSERT_TRUE(waitFor([&] { return endless.answering(); }));
    // Each piece is 122 bytes, so the 1,000-byte limit is crossed on the ninth piece; the cap of
    // 20 pieces keeps the loop bounded if the limit never takes effect.
    const std::string piece = "<a href=\"x.html\">x</a>" + std::string(100, ' ');
    for (int i = 0; i < 20 && !r.done; ++i) {
        endless.send(piece);
        const qint64 before = r.reported;
        // Waiting for each piece to be reported before sending the next keeps the pieces from
        // piling up unread.
        ASSERT_TRUE(waitFor([&] { return r.done || r.reported > before; })) << i;
    }
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    EXPECT_EQ(r.events, QStringList({"begin", "end", "data", "docend", "done"}));
    EXPECT_EQ(r.outcome.result, CURLE_OK);
    // A body cut at its limit keeps the CURLE_OK result and gives no failure text, yet it does not
    // count as whole.
    EXPECT_TRUE(r.outcome.bodyCut);
    EXPECT_FALSE(r.outcome.wholeBody());
    EXPECT_TRUE(r.outcome.failureText().isEmpty()) << qPrintable(r.outcome.failureText());
    EXPECT_EQ(r.body.size(), 1000);
    EXPECT_TRUE(r.body.startsWith("<a href=\"x.html\">"));
}

TEST_F(HttpClientTest, AbortFromHeaderEndSkipsToRequestDone)
{
    Recorder r;
    HttpClient *client = make(server.url("/big"), r);
    // Aborting from inside headerEnd must skip data and documentEnd and go straight to
    // requestDone.
    QObject::connect(client, &HttpClient::headerEnd, client, [](HttpClient *c) { c->abort(); });
    client->start();
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    EXPECT_EQ(r.events, QStringList({"begin", "end", "done"}));
    EXPECT_TRUE(r.outcome.aborted);
    EXPECT_FALSE(r.outcome.wholeBody());
    // Nothing more arrives after the abort, also once the transport has
    // served another whole request since.
    Recorder later;
    make(server.url("/big"), later)->start();
    ASSERT_TRUE(waitFor([&] { return later.done; }));
    // The aborted client's list still holds three events after another /big request has run on the
    // same multi, so no late data reached it.
    EXPECT_EQ(r.events.size(), 3);
}

TEST_F(HttpClientTest, ClientMayBeReleasedInItsOwnRequestDone)
{
    Recorder r;
    QPointer<HttpClient> client = make(server.url("/page"), r);
    // deleteLater inside requestDone releases the client once control is back in the event loop.
    // The QPointer turns null then, which is what the wait below looks for.
    QObject::connect(client, &HttpClient::requestDone, client, [](HttpClient *c) { c->deleteLater(); });
    client->start();
    ASSERT_TRUE(waitFor([&] { return client.isNull(); }));
    EXPECT_TRUE(r.done);
}

TEST_F(HttpClientTest, OtherRequestsProgressInsideANestedEventLoopOfAHandler)
{
    // The scheduler lets window messages run while it queues found links:
    // other clients' events must arrive meanwhile, without re-entering curl.
    Recorder first, second;
    HttpClient *a = make(server.url("/page"), first);
    bool secondDoneInside = false;
    // The second request starts and is waited for inside the first's documentEnd handler, and
    // waitFor runs a nested loop. It only succeeds if the client delivers events from within a
    // handler.
    QObject::connect(a, &HttpClient::documentEnd, a, [&](HttpClient *) {
        make(server.url("/hop/2"), second)->start();
        secondDoneInside = waitFor([&] { return second.done; });
    });
    a->start();
    ASSERT_TRUE(waitFor([&] { return first.done; }));
    EXPECT_TRUE(secondDoneInside);
    EXPECT_EQ(second.body, "final body");
    EXPECT_EQ(first.events, QStringList({"begin", "end", "data", "docend", "done"}));
}

TEST_F(HttpClientTest, CutBodyIsReportedAsNotWhole)
{
    // The server declares 100,000 bytes, sends 30,000 and then resets the connection.
    RawResponseServer raw("HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 100000\r\n\r\n"
                              + std::string(30000, 'j'),
                          RawResponseServer::Ending::Reset);
    Recorder r;
    make(raw.url("/cut.jpg"), r)->start();
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    EXPECT_EQ(r.events.first(), "begin");
    // documentEnd still comes for a body that was cut short, and the result and byte counts show
    // it was not whole.
    EXPECT_TRUE(r.events.contains("docend"));
    EXPECT_NE(r.outcome.result, CURLE_OK);
    EXPECT_EQ(r.outcome.declaredLength, 100000);
    EXPECT_LT(r.outcome.bytesReceived, 100000);
    EXPECT_FALSE(r.outcome.wholeBody());
}

TEST_F(HttpClientTest, HeadersTooLargeFailTheTransferInWordsThatSaySo)
{
    // Before, one line past libcurl's bound read "Out of memory", and too
    // many lines a write error.
    std::string many = "HTTP/1.1 200 OK\r\n";
    // Each filler line is about 75 bytes, so 6,000 lines come to roughly 450 KB, past the 256 KB
    // total, while every single line stays far under 100 KB.
    for (int i = 0; i < 6000; ++i)
        many += "X-Filler-" + std::to_string(i) + ": " + std::string(60, 'f') + "\r\n";
    // One header line of 150 KiB passes the 100 KB bound for a single line.
    const std::string oneLine = "HTTP/1.1 200 OK\r\nX-Long: " + std::string(150 * 1024, 'l') + "\r\n";
    struct Case
    {
        std::string head;
        std::string expected;
    };
    const Case cases[] = {
        {many, "the server's headers were larger than 256 KB"},
        {oneLine, "a header line from the server was longer than 100 KB"},
    };
    for (const Case &c : cases) {
        // StaySilent keeps the connection open after the response, so the failure must come from
        // the header limits and not from the connection ending.
        RawResponseServer raw(c.head + "\r\nbody", RawResponseServer::Ending::StaySilent);
        Recorder r;
        make(raw.url("/headers"), r)->start();
        ASSERT_TRUE(waitFor([&] { return r.done; })) << c.expected;
        EXPECT_EQ(r.outcome.failureText().toStdString(), c.expected);
        EXPECT_FALSE(r.outcome.wholeBody());
        EXPECT_TRUE(r.body.isEmpty());
    }
}

TEST_F(HttpClientTest, ConnectionsAreKeptForTheNextRequestsToTheServer)
{
    // Before, every request was HTTP/1.0 and could close its connection.
    server.server().set_keep_alive_max_count(1000);
    constexpr int kAtOnce = 6;
    for (int round = 0; round < 3; ++round) {
        std::array<Recorder, kAtOnce> recorders;
        for (Recorder &r : recorders)
            make(server.url("/page"), r)->start();
        ASSERT_TRUE(waitFor(
            [&] { return std::all_of(recorders.begin(), recorders.end(), [](const Recorder &r) { return r.done; }); }));
        for (const Recorder &r : recorders)
            EXPECT_TRUE(r.outcome.wholeBody());
    }
    const auto seen = server.seenAtLeast(3 * kAtOnce);
    ASSERT_EQ(seen.size(), std::size_t(3 * kAtOnce));
    std::set<int> connections;
    for (const auto &request : seen)
        connections.insert(request.remotePort);
    // 18 requests in three rounds of six. If each used a new connection there would be up to 18
    // client ports; at most six means the connections were reused.
    EXPECT_LE(connections.size(), std::size_t(kAtOnce));
}

TEST_F(HttpClientTest, PagesAskForCompressionAndAnEncodedBodyAlwaysArrivesDecoded)
{
    // Before, pages were asked for without compression, and a body a server
    // encoded anyway came as the encoded bytes: a page gave nothing.
    const std::string page = "<html><body>" + std::string(4000, 'w') + "<img src=\"a.jpg\"></body></html>";
    QByteArray picture(3000, '\0');
    // A varied byte pattern, so a body handed on still encoded, or decoded wrongly, cannot match.
    for (qsizetype i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7 % 251);
    auto &s = server.server();
    s.Get("/text", [&](const httplib::Request &, httplib::Response &r) { r.set_content(page, "text/html"); });
    // This route gzips its body whatever the request asked for.
    s.Get("/anyway", [&](const httplib::Request &, httplib::Response &r) {
        r.set_header("Content-Encoding", "gzip");
        r.set_content(gzipped(picture).toStdString(), "image/png");
    });
    // This route claims gzip but sends plain text, which cannot be decoded.
    s.Get("/false", [](const httplib::Request &, httplib::Response &r) {
        r.set_header("Content-Encoding", "gzip");
        r.set_content("not gzip at all", "image/png");
    });
    struct Case
    {
        const char *path;
        bool acceptCompressed;
        QByteArray body;
        std::string failure;
    };
    const Case cases[] = {
        // The server compresses a page when asked (cpp-httplib: text types).
        {"/text", true, QByteArray::fromStdString(page), ""},
        {"/anyway", false, picture, ""},
        {"/anyway", true, picture, ""},
        {"/false",
         false,
         {},
         "transfer failed: the body could not be decoded from the Content-Encoding it was sent with"},
    };
    std::size_t asked = 0;
    for (const Case &c : cases) {
        HttpRequest request;
        request.url = server.url(c.path);
        request.acceptCompressed = c.acceptCompressed;
        Recorder r;
        auto *client = new HttpClient(multi, request, &owner);
        r.attach(client);
        client->start();
        ASSERT_TRUE(waitFor([&] { return r.done; })) << c.path;
        // One request is added per case, so after the nth case the server must have seen exactly
        // n.
        const auto seen = server.seenAtLeast(++asked);
        ASSERT_EQ(seen.size(), asked);
        EXPECT_EQ(seen.back().headers.count("Accept-Encoding"), c.acceptCompressed ? 1u : 0u) << c.path;
        EXPECT_EQ(r.outcome.failureText().toStdString(), c.failure) << c.path;
        if (!c.failure.empty())
            continue;
        EXPECT_EQ(r.body, c.body) << c.path;
        EXPECT_TRUE(r.outcome.decoded) << c.path;
        EXPECT_TRUE(r.outcome.wholeBody()) << c.path;
        // bytesReceived counts the decoded bytes, which equal the plain body.
        EXPECT_EQ(r.outcome.bytesReceived, c.body.size()) << c.path;
    }
}

TEST_F(HttpClientTest, BodyBufferStopsAtItsLimit)
{
    Recorder r;
    HttpRequest request;
    request.url = server.url("/big");
    request.bodyLimit = 1000;
    auto *client = new HttpClient(multi, request, &owner);
    r.attach(client);
    client->start();
    ASSERT_TRUE(waitFor([&] { return r.done; }));
    // The buffer holds exactly the limit even though more arrived.
    EXPECT_EQ(client->body().size(), 1000);
    // The transfer ends once a chunk crossed the limit.
    EXPECT_GT(r.outcome.bytesReceived, 1000);
    EXPECT_LT(r.outcome.bytesReceived, 200000);
    EXPECT_TRUE(r.outcome.bodyCut);
    EXPECT_FALSE(r.outcome.wholeBody());
}

TEST(HttpClientTls, UntrustedCertificateFailsTheRequest)
{
    // A TLS listener whose certificate no trusted authority signed: the
    // handshake must fail, whatever the server would send.
    Sandbox sandbox;
    const QString key = sandbox.path() + "/key.pem";
    const QString cert = sandbox.path() + "/cert.pem";
    const QString command = QStringLiteral("openssl req -x509 -newkey rsa:2048 -nodes -keyout %1 -out %2 -days 1 "
                                           "-subj /CN=127.0.0.1 >/dev/null 2>&1")
                                .arg(key, cert);
    ASSERT_EQ(std::system(command.toLocal8Bit().constData()), 0) << "openssl could not make a certificate";
    httplib::SSLServer tls(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    tls.Get("/p", [](const httplib::Request &, httplib::Response &r) { r.set_content("secret", "text/plain"); });
    // The listener is bound on a free port first and then serves on its own thread, so the port is
    // known before the requests start.
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });

    CurlMulti multi;
    QObject owner;
    // The system's authorities alone; the certificate alone; the
    // certificate joined to the system's, as a run trusts a file of the
    // user's. Each is the request's only source (no certificate folder).
    const TrustBundle systemOnly({});
    const TrustBundle joined(cert.toLocal8Bit());
    // Joining produces a file of the bundle's own, not the user's certificate path.
    ASSERT_NE(joined.file(), cert.toLocal8Bit());
    for (const QByteArray &caFile : {systemOnly.file(), cert.toLocal8Bit(), joined.file()}) {
        // Only the system bundle lacks the self-signed certificate, so it alone must fail the
        // handshake.
        const bool trustIt = caFile != systemOnly.file();
        Recorder r;
        HttpRequest request;
        request.url = QByteArray("https://127.0.0.1:") + QByteArray::number(port) + "/p";
        request.caFile = caFile;
        auto *client = new HttpClient(multi, request, &owner);
        r.attach(client);
        client->start();
        EXPECT_TRUE(waitFor([&] { return r.done; }));
        if (trustIt) {
            EXPECT_EQ(r.outcome.result, CURLE_OK);
            EXPECT_EQ(r.body, "secret");
        } else {
            EXPECT_NE(r.outcome.result, CURLE_OK);
            EXPECT_TRUE(r.body.isEmpty());
        }
    }
    // The listener is stopped before its thread is joined; join would otherwise wait on a server
    // that never returns.
    tls.stop();
    thread.join();
}

TEST(TrustBundle, JoinsTheSystemBundleToTheUsersFileInAPrivateFileOfItsOwn)
{
    Sandbox sandbox;
    const QByteArray system = QFile::encodeName(sandbox.path() + "/system.pem");
    const QByteArray extra = QFile::encodeName(sandbox.path() + "/mine.pem");
    const auto write = [](const QByteArray &path, const QByteArray &text) {
        QFile file(QFile::decodeName(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // The system file lacks a trailing newline, so the check below shows the join adds one before
    // the user's certificates.
    write(system, "SYSTEM AUTHORITIES"); // no newline at its end
    write(extra, "MY AUTHORITY\n");

    // Nothing of the user's: the system bundle itself.
    EXPECT_EQ(TrustBundle({}, system).file(), system);
    // A file that cannot be read is given as it is, for libcurl to refuse.
    const QByteArray missing = QFile::encodeName(sandbox.path() + "/missing.pem");
    EXPECT_EQ(TrustBundle(missing, system).file(), missing);

    QString joinedPath;
    {
        const TrustBundle bundle(extra, system);
        joinedPath = QFile::decodeName(bundle.file());
        ASSERT_NE(bundle.file(), extra);
        QFile joined(joinedPath);
        ASSERT_TRUE(joined.open(QIODevice::ReadOnly));
        EXPECT_EQ(joined.readAll(), QByteArray("SYSTEM AUTHORITIES\nMY AUTHORITY\n"));
        // The joined file may be read or written by no one but its owner.
        EXPECT_EQ(joined.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                  QFile::Permissions());
    }
    // The joined file exists only as long as its TrustBundle; it is removed when the bundle goes
    // out of scope.
    EXPECT_FALSE(QFile::exists(joinedPath));
}

} // namespace

namespace {
// Keeps what it is given, up to a room it may run out of (a full disk).
struct CountingSink : BodySink
{
    QByteArray kept;
    qint64 room = -1; // -1: no end
    // A write that would pass the room is refused whole and nothing of it is kept, so kept never
    // grows past room.
    bool write(const char *data, qint64 size) override
    {
        if (room >= 0 && kept.size() + size > room)
            return false;
        kept.append(data, qsizetype(size));
        return true;
    }
};
} // namespace

TEST_F(HttpClientTest, ABodySinkTakesTheBodyUnderTheSameLimitAndItsRefusalEndsTheTransfer)
{
    struct Case
    {
        const char *name;
        bool chooseSink;
        qint64 bodyLimit;
        qint64 sinkRoom;
        qint64 keptInSink;
        CURLcode result;
        bool whole;
    };
    // /big is 200,000 bytes. A 1,000-byte limit cuts the body while the result stays CURLE_OK; a
    // sink with 50,000 bytes of room refuses a later write, and the transfer ends in a write
    // error.
    const Case cases[] = {
        {"the sink takes every byte", true, 32 * 1024 * 1024, -1, 200000, CURLE_OK, true},
        {"no sink chosen: memory", false, 32 * 1024 * 1024, -1, 0, CURLE_OK, true},
        {"the body limit counts the sink's bytes", true, 1000, -1, 1000, CURLE_OK, false},
        {"a sink that takes no more ends the transfer", true, 32 * 1024 * 1024, 50000, -1, CURLE_WRITE_ERROR, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        HttpRequest request;
        request.url = server.url("/big");
        request.bodyLimit = c.bodyLimit;
        CountingSink *sink = nullptr;
        QList<QByteArray> linesSeen;
        // bodySinkFor is called with the response's header lines; returning null keeps the body in
        // memory.
        request.bodySinkFor = [&](const QList<QByteArray> &headerLines) -> std::unique_ptr<BodySink> {
            linesSeen = headerLines;
            if (!c.chooseSink)
                return nullptr;
            auto made = std::make_unique<CountingSink>();
            made->room = c.sinkRoom;
            sink = made.get();
            return made;
        };
        auto *client = new HttpClient(multi, request, &owner);
        r.attach(client);
        client->start();
        ASSERT_TRUE(waitFor([&] { return r.done; }));
        EXPECT_TRUE(linesSeen.contains("Content-Type: image/jpeg"));
        EXPECT_EQ(r.outcome.result, c.result);
        EXPECT_EQ(r.outcome.wholeBody(), c.whole);
        // bodySink returns the sink chosen for this transfer, or null when none was.
        EXPECT_EQ(client->bodySink(), sink);
        if (!c.chooseSink) {
            EXPECT_EQ(r.body.size(), 200000);
            continue;
        }
        EXPECT_TRUE(r.body.isEmpty()); // nothing held in memory
        if (c.keptInSink >= 0)
            EXPECT_EQ(sink->kept.size(), c.keptInSink);
        else
            EXPECT_LE(sink->kept.size(), c.sinkRoom);
        EXPECT_EQ(sink->kept, QByteArray(sink->kept.size(), 'x'));
        // Only the 1,000-byte limit counts as a cut; a sink's refusal is reported through the
        // result instead.
        EXPECT_EQ(r.outcome.bodyCut, c.bodyLimit < 200000);
    }
}
