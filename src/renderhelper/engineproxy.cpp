/*
 * Runs the loopback proxy the engine is pointed at: listenOnLoopback makes the socket before the
 * engine starts, the constructor takes it, and each accepted connection becomes a ProxyTunnel
 * holding a reference to this object, which reads the page set by watch and counts refusals
 * through refused.
 */
#include "renderhelper/engineproxy.h"

#include "renderhelper/proxytunnel.h"

#include <QTcpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace {

// A page opens a few connections at a time per host; far more than a
// browser would is a page trying to exhaust something.
constexpr int kMostTunnels = 64;

} // namespace

int EngineProxy::listenOnLoopback(int &port)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0, so bind takes a free port of the system's choice and getsockname reads it
    // back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 128) != 0
        || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

EngineProxy::EngineProxy(int listener, QObject *parent)
    : QObject(parent)
{
    // A negative listener leaves the server unbound, which isListening then reports.
    if (listener >= 0)
        m_server.setSocketDescriptor(listener);
    connect(&m_server, &QTcpServer::newConnection, this, &EngineProxy::accept);
}

void EngineProxy::watch(Page page)
{
    m_page = std::move(page);
}

void EngineProxy::stopWatching()
{
    m_page.reset();
}

void EngineProxy::refused(const QString &why, const QString &address)
{
    if (m_page && m_page->refused)
        m_page->refused->add(why, address);
}

void EngineProxy::accept()
{
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        // Past 64 open tunnels a client gets a 503 and is freed once it disconnects, never handed
        // to a tunnel.
        if (m_tunnels >= kMostTunnels) {
            client->write("HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            client->disconnectFromHost();
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            continue;
        }
        ++m_tunnels;
        auto *tunnel = new ProxyTunnel(client, *this);
        // The count falls as each tunnel object is destroyed, whenever that happens.
        connect(tunnel, &QObject::destroyed, this, [this] { --m_tunnels; });
    }
}
