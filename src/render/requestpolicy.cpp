/*
 * Decides which requests of a rendered page may go and tallies those that may not. requestRefusal
 * checks the request's kind, method and scheme, lets the start host and port through, then refuses
 * local names and any address, written or resolved, that isLocalNetworkAddress places on the
 * machine or its local networks. RefusedRequests files each refusal under its reason phrase for
 * summary.
 */
#include "render/requestpolicy.h"

#include <QStringList>

#include <arpa/inet.h>
#include <cstring>

namespace {

// Shown per reason: enough to find the service a page reached for.
constexpr int kExamplesShown = 3;

// Takes the four bytes in network order, a[0] first; the masks pick a range by its second byte, so
// 100.64 to 100.127 share a[1] & 0xC0 == 64 and 172.16 to 172.31 share a[1] & 0xF0 == 16.
bool localIPv4(const unsigned char a[4])
{
    return a[0] == 0 // "this network"; 0.0.0.0 reaches the machine
        || a[0] == 10 // private
        || a[0] == 127 // loopback
        || (a[0] == 100 && (a[1] & 0xC0) == 64) // shared address space (carrier NAT)
        || (a[0] == 169 && a[1] == 254) // link-local
        || (a[0] == 172 && (a[1] & 0xF0) == 16) // private
        || (a[0] == 192 && a[1] == 168) // private
        || (a[0] == 192 && a[1] == 0 && a[2] == 0) // protocol assignments
        || a[0] >= 224; // multicast, reserved, broadcast
}

bool localIPv6(const unsigned char a[16])
{
    static const unsigned char zeros[16] = {};
    // IPv4 inside IPv6: mapped (::ffff:a.b.c.d), compatible (::a.b.c.d,
    // which :: and ::1 are too) and NAT64 (64:ff9b::a.b.c.d).
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    static const unsigned char nat64[12] = {0, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
    if (std::memcmp(a, mapped, 12) == 0 || std::memcmp(a, nat64, 12) == 0)
        return localIPv4(a + 12);
    // Twelve leading zero bytes: ::, ::1 and every compatible form are refused whatever their last
    // four bytes.
    if (std::memcmp(a, zeros, 12) == 0)
        return true;
    return (a[0] & 0xFE) == 0xFC // unique-local fc00::/7
        || (a[0] == 0xFE && (a[1] & 0xC0) == 0x80) // link-local fe80::/10
        || (a[0] == 0xFE && (a[1] & 0xC0) == 0xC0) // site-local fec0::/10
        || a[0] == 0xFF; // multicast
}

int defaultPort(const QString &scheme)
{
    return scheme == u"https" || scheme == u"wss" ? 443 : 80;
}

} // namespace

bool isLocalNetworkAddress(const QString &text)
{
    QByteArray address = text.trimmed().toLatin1();
    if (address.startsWith('[') && address.endsWith(']'))
        address = address.mid(1, address.size() - 2);
    // A zone (fe80::1%eth0) belongs to a link-local address.
    if (const qsizetype zone = address.indexOf('%'); zone >= 0)
        address.truncate(zone);
    unsigned char bytes[16];
    if (inet_pton(AF_INET6, address.constData(), bytes) == 1)
        return localIPv6(bytes);
    // inet_aton takes the old spellings too (2130706433, 0x7f.1), as
    // resolvers do.
    in_addr v4{};
    if (inet_aton(address.constData(), &v4) == 1) {
        std::memcpy(bytes, &v4.s_addr, 4);
        return localIPv4(bytes);
    }
    return false;
}

QString requestRefusal(const QByteArray &method, RenderedRequestKind kind, const QString &scheme, const QString &host,
                       int port, const StartPlace &start,
                       const std::function<QList<QString>(const QString &host)> &resolve)
{
    switch (kind) {
    case RenderedRequestKind::WebSocket:
        return QStringLiteral("WebSocket");
    case RenderedRequestKind::Beacon:
        return QStringLiteral("beacon or ping");
    case RenderedRequestKind::Report:
        return QStringLiteral("report");
    case RenderedRequestKind::Ordinary:
        break;
    }
    if (method != "GET")
        return QStringLiteral("method %1").arg(QString::fromLatin1(method.left(20)));
    const QString lowerScheme = scheme.toLower();
    if (lowerScheme != u"http" && lowerScheme != u"https")
        return QStringLiteral("scheme %1").arg(lowerScheme.left(20));
    const QString name = host.toLower();
    const int effectivePort = port > 0 ? port : defaultPort(lowerScheme);
    // Checked before the local rules, so the start place passes even on the local network; it
    // needs the same lowercased name, not merely the same address.
    if (!start.host.isEmpty() && name == start.host.toLower() && effectivePort == start.port)
        return {};
    static const QString kLocal = QStringLiteral("to the machine or its local network");
    // Names and literal addresses are judged first, so resolve runs only for a name not already
    // refused.
    if (name.isEmpty() || name == u"localhost" || name.endsWith(u".localhost") || isLocalNetworkAddress(name))
        return kLocal;
    // A name counts for every address it stands for.
    for (const QString &address : resolve(name))
        if (isLocalNetworkAddress(address))
            return kLocal;
    // A name that resolves to nothing here is allowed on its name alone.
    return {};
}

void RefusedRequests::add(const QString &why, const QString &address)
{
    Reason &reason = m_reasons[why];
    ++reason.count;
    ++m_count;
    // Every refusal is counted, but an address already listed is not added twice, and at most
    // three are kept, each cut to 200 characters.
    if (reason.examples.size() < kExamplesShown && !reason.examples.contains(address))
        reason.examples.append(address.left(200));
}

QString RefusedRequests::summary() const
{
    if (m_count == 0)
        return {};
    QStringList parts;
    // QMap iterates in key order, so reasons appear sorted by phrase, not by when they were first
    // seen.
    for (auto it = m_reasons.cbegin(); it != m_reasons.cend(); ++it)
        parts.append(
            QStringLiteral("%1 (%2: %3)").arg(it.key()).arg(it->count).arg(it->examples.join(QStringLiteral(", "))));
    return QStringLiteral("refused %1 of its requests: %2").arg(m_count).arg(parts.join(QStringLiteral("; ")));
}
