#pragma once

#include "net/bodysink.h"
#include "net/curlhandles.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <memory>

#include <deque>

class CurlMulti;

// What one GET asks for. Empty texts mean "not set".
// Bytes that several requests' bodies may keep together (the pages in
// flight); each request's kept bytes count until it is destroyed.
struct BodyBudget
{
    qint64 limit = 0;
    qint64 held = 0;
};

struct HttpRequest
{
    QByteArray url;
    QByteArray referrer;
    QByteArray userAgent;
    // Server credentials (Basic); the caller decides which host may see them.
    QByteArray serverUser;
    QByteArray serverPassword;
    // Proxy; its credentials go to the proxy only.
    QByteArray proxyHost;
    QByteArray proxyPort;
    QByteArray proxyUser;
    QByteArray proxyPassword;
    int tag = 0;
    // The body buffer keeps at most this many bytes. A response that goes
    // past it ends there: the transfer stops after the chunk that crossed
    // it, the kept bytes are the body and the outcome says it was cut.
    qint64 bodyLimit = 32 * 1024 * 1024;
    // Shared with other requests: past it, bytes are reported as data
    // chunks but not kept.
    std::shared_ptr<BodyBudget> sharedBudget;
    // Asked at the final response's first byte (or its end) where its body
    // goes; unset, or a null answer, keeps it in memory. The body limit
    // counts the sink's bytes as well.
    BodySinkChooser bodySinkFor;
    // Asked at the same moment, before bodySinkFor: what this response's
    // body may take, when that depends on what the response is. A limit
    // of 0 ends the transfer at its header: nothing of the body is kept
    // or read on (the outcome is cut, as at any limit).
    struct BodyTerms
    {
        qint64 limit = 0;
        std::shared_ptr<BodyBudget> sharedBudget;
    };
    std::function<BodyTerms(const QList<QByteArray> &headerLines)> bodyTermsFor;
    // A PEM file of all the authorities to trust, read instead of the
    // system's (TrustBundle joins the system's to the user's own); empty:
    // libcurl's defaults.
    QByteArray caFile;
    // The ~/.netrc whose login goes with a request that has none of its
    // own; empty: there is none.
    QByteArray netrcFile;
    // Says Accept-Encoding (every coding libcurl decodes): pages, which
    // compress well. A picture is asked for as it is stored, since its
    // bytes are compressed already. Either way a body the server encodes
    // all the same is decoded: the body is always what the server meant.
    bool acceptCompressed = false;
};

// How a transfer ended, so that a receiver can tell a whole body from a
// cut one.
struct HttpOutcome
{
    // libcurl's result. A transfer the client ended itself at its body
    // limit is CURLE_OK: the kept bytes are its answer (bodyCut says so).
    CURLcode result = CURLE_OK;
    // A refusal of the multi interface: the transfer never started.
    CURLMcode multiResult = CURLM_OK;
    long httpStatus = 0;
    QByteArray reasonPhrase; // the final status line's words, if any
    long proxyStatus = 0; // the proxy's answer to a tunnel (https)
    long tlsVerifyResult = 0; // why the server's certificate was refused (OpenSSL's X509 code)
    qint64 bytesReceived = 0;
    qint64 declaredLength = -1; // -1: no length was declared
    bool aborted = false;
    bool bodyCut = false; // bytes were dropped (the body limit, or the shared budget)
    // The header lines passed kMaxHeaderBytes, or one line passed libcurl's
    // own bound on a line: the transfer ended there.
    enum class HeadersTooLarge
    {
        No,
        InAll,
        OneLine
    };
    HeadersTooLarge headersTooLarge = HeadersTooLarge::No;
    // The body came with a Content-Encoding and was decoded: the declared
    // length (which counts the encoded bytes) says nothing of what arrived.
    bool decoded = false;

    // The proxy asked for a login (a Proxy-Authenticate header came).
    bool proxyAskedLogin = false;
    // The final answer to a plain http request through a proxy came from
    // the proxy itself: a proxy adds Via to every answer it relays from a
    // server, and this one had none.
    bool proxyOwnAnswer = false;

    // 407 comes from a proxy, never from the site: the page it sends is
    // the proxy's, and every other request would get the same. Some
    // proxies (tinyproxy) refuse a login with 401 instead, as a site
    // would: that one is the proxy's own answer, or asks for a proxy login.
    bool proxyRefusedLogin() const
    {
        return httpStatus == 407 || proxyStatus == 407 || proxyStatus == 401
            || (httpStatus == 401 && (proxyAskedLogin || proxyOwnAnswer));
    }

    bool wholeBody() const
    {
        return !aborted && !bodyCut && result == CURLE_OK && (declaredLength < 0 || declaredLength == bytesReceived);
    }

    // Why the request brought no usable answer, in words ("transfer
    // failed: Couldn't connect to server", "HTTP status 404 Not Found");
    // empty when it did. The one text of a transport failure everywhere.
    QString failureText() const;
    // A failure that may pass when tried later: no connection, a time-out, a
    // server error or "too many requests".
    bool transientFailure() const;
};

class HttpClient;

// Who hears a client's events first, by a plain call at the moment the
// signal goes out (the fetch slots: no connections made and dropped for
// every request). The signals follow for anyone else connected.
class HttpClientListener
{
public:
    virtual void headerBegin(HttpClient *client) = 0;
    virtual void headerEnd(HttpClient *client) = 0;
    virtual void dataReceived(HttpClient *client, qint64 bytes) = 0;
    virtual void documentEnd(HttpClient *client) = 0;
    virtual void requestDone(HttpClient *client) = 0;

protected:
    ~HttpClientListener() = default;
};

// One asynchronous GET: HTTP/1.1 on a connection kept for the next
// request to the same server, HTTP/2 over TLS where the server offers it. Reports, in this order: headerBegin,
// headerEnd (the header lines of the final response, after at most five
// redirections), dataReceived per chunk, documentEnd, requestDone. abort()
// skips ahead to requestDone, which then arrives from the event loop.
// Events are never emitted from inside libcurl, and a client deletes
// itself only through deleteLater, so a handler may abort it, start other
// requests or run a nested event loop.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxRedirections = 5;
    // A response whose header lines pass this size fails like a transport
    // error: the lines are kept in memory until header end.
    static constexpr qsizetype kMaxHeaderBytes = 256 * 1024;
    // libcurl's own bound on one header line (CURL_MAX_HTTP_HEADER).
    static constexpr qsizetype kMaxHeaderLineBytes = CURL_MAX_HTTP_HEADER;
    // A body's declared length is reserved up to this size at header end.
    static constexpr qint64 kLargestReservedBody = 8 * 1024 * 1024;
    static constexpr const char *kAcceptText = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";

    HttpClient(CurlMulti &multi, HttpRequest request, QObject *parent = nullptr);
    ~HttpClient() override;

    // Null: none (the client's signals alone). A listener set to null
    // hears nothing more, not even a request done already on its way.
    void setListener(HttpClientListener *listener) { m_listener = listener; }

    // Starts the GET; false when libcurl refused the settings (requestDone
    // then still arrives, with the error as its result).
    bool start();
    void abort();
    // The server stayed silent too long: the request ends as a time-out, a
    // passing fault like one libcurl reports (not an abort).
    void timeOut();

    int tag() const { return m_request.tag; }
    const QByteArray &address() const { return m_request.url; }
    // Where the response came from after redirections; the request's own
    // address until headers arrived.
    const QByteArray &finalAddress() const { return m_finalAddress.isEmpty() ? m_request.url : m_finalAddress; }
    const HttpRequest &request() const { return m_request; }
    // The site answered 401 to the login this request carried: every
    // other request to it would be refused the same way.
    bool siteRefusedLogin() const
    {
        return m_outcome.httpStatus == 401 && !m_request.serverUser.isEmpty() && !m_outcome.proxyRefusedLogin();
    }
    // The body kept in memory: empty when a sink took it.
    const QByteArray &body() const { return m_body; }
    // The sink that took the body, or null.
    BodySink *bodySink() const { return m_sink.get(); }
    // The final response's header lines without their line ends, status
    // line first.
    const QList<QByteArray> &headerLines() const { return m_headerLines; }
    const HttpOutcome &outcome() const { return m_outcome; }
    bool isRunning() const { return m_running; }
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    void headerBegin(HttpClient *client);
    void headerEnd(HttpClient *client);
    // bytes arrived since the last report (kept in body() up to the limit).
    void dataReceived(HttpClient *client, qint64 bytes);
    void documentEnd(HttpClient *client);
    void requestDone(HttpClient *client);

private:
    friend class CurlMulti;

    enum class EventType
    {
        HeaderBegin,
        HeaderEnd,
        Data,
        DocumentEnd,
        RequestDone
    };
    struct Event
    {
        EventType type;
        qint64 bytes = 0; // Data: how many arrived
    };

    // Skips whatever waits to be reported and queues requestDone.
    void giveUp();
    static size_t headerCallback(char *buffer, size_t size, size_t count, void *userp);
    static size_t writeCallback(char *buffer, size_t size, size_t count, void *userp);

    // The first setting libcurl refused, or CURLE_OK.
    CURLcode configure();
    // Configures the handle and hands it to the multi handle; false (with
    // the refusal in the outcome) when either step failed.
    bool attachTransfer();
    bool onHeaderLine(const QByteArray &line);
    void finishHeaders();
    void onTransferDone(CURLcode result); // called by CurlMulti outside curl
    void queue(EventType type, qint64 bytes = 0);
    void queueCompletion();
    void detach();
    void deliver(); // called by CurlMulti outside curl
    void tell(HttpClientListener &listener, const Event &event);
    void emitSignal(const Event &event);

    CurlMulti &m_multi;
    HttpRequest m_request;
    HttpClientListener *m_listener = nullptr;
    CurlEasyPtr m_easy;
    CurlSlistPtr m_headers;
    QByteArray m_proxyUrl;

    QByteArray m_body;
    std::unique_ptr<BodySink> m_sink;
    qint64 m_keptBytes = 0; // in m_body or the sink
    QByteArray m_finalAddress;
    QList<QByteArray> m_currentLines;
    qsizetype m_currentHeaderBytes = 0;
    QList<QByteArray> m_headerLines;
    bool m_headerBeginQueued = false;
    bool m_headerEndQueued = false;
    bool m_inResponseHeaders = false;
    std::deque<Event> m_events;
    HttpOutcome m_outcome;

    bool m_attached = false;
    bool m_endedAtLimit = false; // the write callback stopped the transfer at bodyLimit
    bool m_sinkChosen = false;
    bool m_running = false;
    bool m_finished = false; // requestDone queued or emitted
    bool m_doneEmitted = false;
    bool m_delivering = false;
};
