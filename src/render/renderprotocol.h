#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What the core asks of the render helper and what the helper answers, one
// JSON object a line each way over the helper's stdin and stdout. Both
// sides read and write these records only through the functions below, so
// the field names live in one place.
struct RenderRequest
{
    QByteArray address;
    QByteArray userAgent;
    // Empty host: no proxy.
    QString proxyHost;
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
    // Given only to the start host's server, as the transport does.
    QString loginHost;
    QString loginUser;
    QString loginPassword;
    int timeBoundMs = 20000;
    // The page is scrolled down screen by screen so lazy pictures and
    // "load more" fire, while that brings something new: it stops after
    // this many screens in a row that brought nothing (or at the bottom).
    int screens = 6;
    // The search's start host and port: the one place on the machine or
    // its local network the page's requests may reach.
    QString startHost;
    int startPort = 0;
    // A PEM file of certificate authorities trusted besides the engine's
    // own (--ca-certificate, Options > Connection); empty: none.
    QString caFile;
};

struct RenderAnswer
{
    // Empty when the page was rendered.
    QString error;
    QByteArray finalAddress;
    // The final document's outerHTML, UTF-8.
    QByteArray html;
    // The pictures the page loaded, absolute addresses.
    QList<QByteArray> pictures;
    // Requests the page made that the engine refused, rendered or not, and
    // why (RefusedRequests::summary).
    int refused = 0;
    QString refusedWhy;

    bool rendered() const { return error.isEmpty(); }
};

// An answer that is only the reason the page was not rendered.
RenderAnswer failedRender(const QString &why);

// One line each, ending in '\n'.
QByteArray encodeRenderRequest(const RenderRequest &request);
QByteArray encodeRenderAnswer(const RenderAnswer &answer);
// A line that is no request or answer gives false and says why in error.
bool decodeRenderRequest(const QByteArray &line, RenderRequest &request, QString &error);
bool decodeRenderAnswer(const QByteArray &line, RenderAnswer &answer, QString &error);

// The engine's switches, the same for the crawl's helper and one started by
// hand: nothing goes out by itself (updates, safe-browsing lookups, name
// prefetching), no display or GPU is needed, and as root, where Chromium
// refuses to start sandboxed, the sandbox is off.
QByteArray quietEngineFlags(bool root);

// The engine's proxy switches: every connection it makes goes through the
// helper's own proxy on 127.0.0.1 at port, loopback addresses included
// (Chromium would send those past a proxy), so the connections themselves
// are checked there. The desktop's or the environment's proxy is never used.
QByteArray engineProxyFlags(int port);

// Whether a switch is one of the engine's proxy switches, which only the
// helper sets.
bool isEngineProxyFlag(const QByteArray &flag);
