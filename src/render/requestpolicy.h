#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// What a rendered page may have the engine ask for: what a reader of the
// page would load, and nothing the crawl itself would never reach. A GET
// over http or https, to an address outside the machine's own and its
// local networks, or to the one place the user pointed the search at (its
// start host and port, wherever that is). Scripts may not send anything
// else: no other method, no WebSocket, no beacon or report.

// The engine's kinds of request that matter to the rule.
enum class RenderedRequestKind
{
    Ordinary,
    WebSocket,
    Beacon,
    Report
};

// The host and port the search started from: a site on the user's own
// network is reached there and only there.
struct StartPlace
{
    QString host;
    int port = 0;
};

// Whether an address (IPv4 or IPv6, as text, brackets allowed) is on the
// machine itself or a local network: loopback, the private ranges,
// link-local, unique-local, unspecified, multicast and broadcast, and IPv4
// written inside IPv6. Anything that does not parse is not an address.
bool isLocalNetworkAddress(const QString &address);

// Why a request is refused, as a short phrase ("method POST",
// "WebSocket", "to the machine or its local network"); empty when it may go.
// resolve gives the addresses a host name stands for (empty when it
// cannot be resolved here, so it is judged by its name alone).
QString requestRefusal(const QByteArray &method, RenderedRequestKind kind, const QString &scheme, const QString &host,
                       int port, const StartPlace &start,
                       const std::function<QList<QString>(const QString &host)> &resolve);

// The requests of one page that were refused, counted by reason, with a
// few of their addresses to show.
class RefusedRequests
{
public:
    void add(const QString &why, const QString &address);
    int count() const { return m_count; }
    // "refused 3 of its requests: method POST (1: http://...); to the
    // machine or its local network (2: http://127.0.0.1:4000/, ...)";
    // empty when none was refused.
    QString summary() const;

private:
    struct Reason
    {
        int count = 0;
        QStringList examples;
    };
    QMap<QString, Reason> m_reasons;
    int m_count = 0;
};
