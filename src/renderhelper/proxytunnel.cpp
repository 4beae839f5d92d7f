/*
 * Each connection moves through Step in order, from Reading to Resolving, Connecting and Relaying,
 * and ends through answer, which sends a bare status, or through end, which tears everything down.
 * A single timer, m_deadline, is re-armed with the bound of each new step. Every callback first
 * checks m_step, so a late signal from a step already left does nothing. While relaying, the two
 * sockets feed each other through relay, and each side's read buffer is held to kWindow.
 */
#include "renderhelper/proxytunnel.h"

#include "renderhelper/engineproxy.h"

#include <QHostInfo>
#include <QTcpSocket>
#include <QUrl>

namespace {

// When the deadline fires during Resolving or Connecting, the engine gets a 504. During any other
// step the connection is simply ended.
constexpr int kRequestMs = 10000;
constexpr int kResolveMs = 5000;
constexpr int kConnectMs = 10000;
// Quiet this long, a connection is dropped: a page's scripts may hold
// one open, but not forever.
constexpr int kIdleMs = 60000;
// A request head longer than this is answered with 431. An answer head longer than this is passed
// on unaltered, without the close headers.
constexpr qsizetype kMostHead = 32 * 1024;
// What is read of one side before the other has taken it.
constexpr qint64 kWindow = 256 * 1024;

// Only the text before the first colon is compared, trimmed and case-insensitively, so "connection
// : close" matches "Connection". A line that starts with a colon, or has none, never matches.
bool named(const QByteArray &line, const char *name)
{
    const qsizetype colon = line.indexOf(':');
    return colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

// Headers for the hop to this proxy, or about keeping connections open,
// which this proxy decides.
bool hopHeader(const QByteArray &line)
{
    return named(line, "Proxy-Connection") || named(line, "Proxy-Authorization") || named(line, "Connection")
        || named(line, "Keep-Alive");
}

// Lines ending in CRLF and lines ending in a bare LF come out the same.
QList<QByteArray> headerLines(const QByteArray &head)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

} // namespace

ProxyTunnel::ProxyTunnel(QTcpSocket *client, EngineProxy &proxy)
    : QObject(&proxy)
    , m_proxy(proxy)
    , m_client(client)
{
    // Parenting the client to this tunnel makes it go when the tunnel is deleted. The read buffer
    // bound keeps Qt from buffering more than one window of what the engine sends.
    client->setParent(this);
    client->setReadBufferSize(kWindow);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_step == Step::Resolving || m_step == Step::Connecting)
            answer("504 Gateway Timeout");
        else
            end();
    });
    m_deadline.start(kRequestMs);
    connect(client, &QTcpSocket::readyRead, this, &ProxyTunnel::readRequest);
    connect(client, &QTcpSocket::disconnected, this, &ProxyTunnel::end);
    // Bytes that arrived before readyRead was connected are read now.
    readRequest();
}

ProxyTunnel::~ProxyTunnel()
{
    // This aborts a lookup still pending when the tunnel is deleted.
    if (m_lookup >= 0)
        QHostInfo::abortHostLookup(m_lookup);
}

void ProxyTunnel::readRequest()
{
    if (m_step != Step::Reading)
        return;
    // This reads at most kMostHead plus 4 bytes in all, so a head of exactly kMostHead still fits
    // with its blank line. Bytes beyond that stay in the socket.
    m_head += m_client->read(kMostHead + 4 - m_head.size());
    const qsizetype headEnd = m_head.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (m_head.size() > kMostHead)
            answer("431 Request Header Fields Too Large");
        return;
    }
    // Bytes after the blank line, such as a TLS hello sent right behind a CONNECT, are kept and
    // sent on once connected.
    m_leftover = m_head.mid(headEnd + 4);
    QList<QByteArray> lines = headerLines(m_head.left(headEnd));
    // The request line is split on single spaces and must give exactly three parts.
    const QList<QByteArray> first = lines.takeFirst().split(' ');
    if (first.size() != 3 || !first[2].startsWith("HTTP/1.")) {
        answer("400 Bad Request");
        return;
    }
    const QByteArray &method = first[0];
    const QByteArray &target = first[1];
    if (method == "CONNECT") {
        m_connect = true;
        // The last colon separates the port, so "[::1]:443" gives host "::1" and port 443. A
        // target with no colon, or a port that is not a number, gives port 0, which is answered
        // 400 below.
        const qsizetype colon = target.lastIndexOf(':');
        bool ok = false;
        m_port = colon > 0 ? target.mid(colon + 1).toInt(&ok) : 0;
        QByteArray host = target.left(std::max<qsizetype>(colon, 0));
        if (host.startsWith('[') && host.endsWith(']'))
            host = host.mid(1, host.size() - 2);
        m_host = QString::fromLatin1(host).toLower();
    } else if (method == "GET") {
        // Only an absolute http address sets the host. Anything else leaves it empty and is
        // answered 400 below.
        const QUrl url = QUrl::fromEncoded(target, QUrl::StrictMode);
        if (url.isValid() && url.scheme() == u"http") {
            m_host = url.host();
            m_port = url.port(80);
        }
        // Sent on as the engine spelled it, without the scheme and host.
        qsizetype pathStart = target.indexOf("//") + 2;
        while (pathStart < target.size() && target[pathStart] != '/' && target[pathStart] != '?')
            ++pathStart;
        m_path = target.mid(pathStart);
        if (const qsizetype fragment = m_path.indexOf('#'); fragment >= 0)
            m_path.truncate(fragment);
        if (!m_path.startsWith('/'))
            m_path.prepend('/');
        m_target = target;
        m_headers = lines;
    } else {
        // The guard refuses these before they are sent; one that comes
        // here was missed there.
        m_proxy.refused(QStringLiteral("method %1").arg(QString::fromLatin1(method.left(20))),
                        QString::fromLatin1(target.left(200)));
        answer("405 Method Not Allowed");
        return;
    }
    if (m_host.isEmpty() || m_port <= 0 || m_port > 65535) {
        answer("400 Bad Request");
        return;
    }
    m_step = Step::Resolving;
    // The deadline is shortened to the resolve bound.
    m_deadline.start(kResolveMs);
    // The lookup id is kept so the destructor can abort the lookup. The callback clears it once
    // the lookup has answered.
    m_lookup = QHostInfo::lookupHost(m_host, this, [this](const QHostInfo &info) {
        m_lookup = -1;
        resolved(info.addresses());
    });
}

void ProxyTunnel::resolved(const QList<QHostAddress> &addresses)
{
    if (m_step != Step::Resolving)
        return;
    // With no page being watched, nothing is let through.
    const EngineProxy::Page *page = m_proxy.page();
    if (!page) {
        answer("403 Forbidden");
        return;
    }
    QList<QString> texts;
    for (const QHostAddress &address : addresses)
        texts.append(address.toString());
    // The check resolves the host to the addresses this lookup found and nothing else. That makes
    // it judge exactly the addresses connected to below.
    const QString why = requestRefusal("GET", RenderedRequestKind::Ordinary,
                                       m_connect ? QStringLiteral("https") : QStringLiteral("http"), m_host, m_port,
                                       page->start, [&texts](const QString &) { return texts; });
    if (!why.isEmpty()) {
        m_proxy.refused(why,
                        m_connect ? QStringLiteral("CONNECT %1:%2").arg(m_host).arg(m_port)
                                  : QString::fromLatin1(m_target.left(200)));
        answer("403 Forbidden");
        return;
    }
    m_step = Step::Connecting;
    m_deadline.start(kConnectMs);
    if (page->upstream) {
        // The search's proxy resolves the name again itself: what was
        // checked is what this machine resolves it to.
        m_viaUpstream = true;
        if (!page->upstream->user.isEmpty())
            m_upstreamLogin = (page->upstream->user + u':' + page->upstream->password).toUtf8().toBase64();
        makeRemote();
        m_remote->connectToHost(page->upstream->host, quint16(page->upstream->port));
        return;
    }
    // Connected to the addresses checked, never by the name again.
    m_addresses = addresses;
    connectNext();
}

void ProxyTunnel::makeRemote()
{
    // The lambdas capture the socket they were made for and ignore signals from one since
    // replaced, so a failed attempt's late error cannot affect the next one.
    if (m_remote)
        m_remote->deleteLater();
    m_remote = new QTcpSocket(this);
    m_remote->setReadBufferSize(kWindow);
    connect(m_remote, &QTcpSocket::connected, this, &ProxyTunnel::connected);
    connect(m_remote, &QTcpSocket::errorOccurred, this, [this, remote = m_remote] {
        if (remote != m_remote)
            return;
        // A direct connection that fails moves on to the next resolved address. A failure through
        // the upstream proxy ends the request with a 502.
        if (m_step == Step::Connecting) {
            if (m_viaUpstream)
                answer("502 Bad Gateway");
            else
                connectNext();
        } else if (m_step == Step::Relaying) {
            remoteClosed();
        }
    });
    connect(m_remote, &QTcpSocket::disconnected, this, [this, remote = m_remote] {
        if (remote == m_remote && m_step == Step::Relaying)
            remoteClosed();
    });
}

void ProxyTunnel::connectNext()
{
    // Reached when every address has failed, or the lookup found none.
    if (m_addresses.isEmpty()) {
        answer("502 Bad Gateway");
        return;
    }
    makeRemote();
    m_remote->connectToHost(m_addresses.takeFirst(), quint16(m_port));
}

void ProxyTunnel::connected()
{
    m_step = Step::Relaying;
    m_deadline.start(kIdleMs);
    QByteArray head;
    if (m_connect) {
        // The host is turned into its ACE form and bracketed if it contains a colon, so "::1" with
        // port 443 becomes "[::1]:443".
        QByteArray authority = QUrl::toAce(m_host);
        if (authority.isEmpty())
            authority = m_host.toLatin1();
        if (authority.contains(':'))
            authority = '[' + authority + ']';
        authority += ':' + QByteArray::number(m_port);
        if (m_viaUpstream) {
            // The search's proxy answers the engine's CONNECT itself.
            head = "CONNECT " + authority + " HTTP/1.1\r\nHost: " + authority + "\r\n";
            if (!m_upstreamLogin.isEmpty())
                head += "Proxy-Authorization: Basic " + m_upstreamLogin + "\r\n";
            head += "\r\n";
        } else {
            // After this line the tunnel carries opaque bytes. Through the upstream, that proxy's
            // own reply to CONNECT reaches the engine unaltered, because m_answerHeadDone is
            // already set.
            m_client->write("HTTP/1.1 200 Connection established\r\n\r\n");
        }
        head += m_leftover;
        m_answerHeadDone = true;
    } else {
        // Through the upstream proxy the absolute address is sent. Directly, only the path is
        // sent.
        head = "GET " + (m_viaUpstream ? m_target : m_path) + " HTTP/1.1\r\n";
        for (const QByteArray &line : std::as_const(m_headers))
            if (!line.isEmpty() && !hopHeader(line))
                head += line + "\r\n";
        if (m_viaUpstream && !m_upstreamLogin.isEmpty())
            head += "Proxy-Authorization: Basic " + m_upstreamLogin + "\r\n";
        head += "Connection: close\r\n\r\n";
    }
    m_leftover.clear();
    m_remote->write(head);
    // readyRead on one side pushes its data to the other. bytesWritten on one side resumes reading
    // from the opposite side once its write queue drains below kWindow.
    connect(m_client, &QTcpSocket::readyRead, this, [this] { relay(m_client, m_remote); });
    connect(m_remote, &QTcpSocket::readyRead, this, [this] { relay(m_remote, m_client); });
    connect(m_client, &QTcpSocket::bytesWritten, this, [this] { relay(m_remote, m_client); });
    connect(m_remote, &QTcpSocket::bytesWritten, this, [this] { relay(m_client, m_remote); });
    // Data already buffered on either side is moved at once.
    relay(m_client, m_remote);
    relay(m_remote, m_client);
}

QByteArray ProxyTunnel::takeAnswerHead()
{
    const qsizetype headEnd = m_answerHead.indexOf("\r\n\r\n");
    // Nothing is returned until the whole head is in, unless it has grown past kMostHead or the
    // remote has closed. In those cases it is returned as it stands.
    if (headEnd < 0 && m_answerHead.size() <= kMostHead && !m_remoteGone)
        return {};
    m_answerHeadDone = true;
    if (headEnd < 0)
        return std::exchange(m_answerHead, {});
    QByteArray head;
    for (const QByteArray &line : headerLines(m_answerHead.left(headEnd)))
        if (!hopHeader(line))
            head += line + "\r\n";
    // The close headers come last in the head, followed by any body bytes read with it.
    head += "Connection: close\r\nProxy-Connection: close\r\n\r\n" + m_answerHead.mid(headEnd + 4);
    m_answerHead.clear();
    return head;
}

void ProxyTunnel::relay(QTcpSocket *from, QTcpSocket *to)
{
    if (m_step != Step::Relaying)
        return;
    if (from == m_client && !m_connect) {
        // A GET has no body: nothing else the engine sends here is passed on.
        m_client->readAll();
        return;
    }
    // This reads only while the destination has less than a window queued. For example, with 200
    // KiB queued, one chunk is written and the loop then waits for bytesWritten.
    while (from->bytesAvailable() > 0 && to->bytesToWrite() < kWindow) {
        QByteArray chunk = from->read(kWindow);
        m_deadline.start(kIdleMs);
        if (from == m_remote && !m_answerHeadDone) {
            m_answerHead += chunk;
            chunk = takeAnswerHead();
        }
        if (!chunk.isEmpty())
            to->write(chunk);
    }
    // Once the remote has closed and all of its data is passed on, the client is disconnected
    // gracefully so its queued bytes are still written. The connection ends here if the client is
    // already unconnected, or later on its disconnected signal.
    if (from == m_remote && m_remoteGone && from->bytesAvailable() == 0) {
        if (!m_answerHeadDone)
            m_client->write(takeAnswerHead());
        m_step = Step::Answering;
        m_deadline.start(kRequestMs);
        m_client->disconnectFromHost();
        if (m_client->state() == QAbstractSocket::UnconnectedState)
            end();
    }
}

void ProxyTunnel::remoteClosed()
{
    m_remoteGone = true;
    relay(m_remote, m_client);
}

void ProxyTunnel::answer(const QByteArray &status)
{
    // Only the first answer is sent. Later calls, and calls after end, do nothing.
    if (m_step == Step::Answering || m_step == Step::Ended)
        return;
    m_step = Step::Answering;
    m_deadline.start(kRequestMs);
    if (m_remote)
        m_remote->abort();
    m_client->write("HTTP/1.1 " + status
                    + "\r\nContent-Length: 0\r\nConnection: close\r\nProxy-Connection: close\r\n\r\n");
    m_client->disconnectFromHost();
    if (m_client->state() == QAbstractSocket::UnconnectedState)
        end();
}

void ProxyTunnel::end()
{
    // This can be reached from several signals, so it runs at most once.
    if (m_step == Step::Ended)
        return;
    m_step = Step::Ended;
    m_deadline.stop();
    if (m_remote)
        m_remote->abort();
    m_client->abort();
    deleteLater();
}
