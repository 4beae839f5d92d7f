#pragma once

#include "render/requestpolicy.h"

#include <QObject>
#include <QTcpServer>

#include <optional>

// The one way the engine reaches the network: a proxy on 127.0.0.1 that
// the engine is started with (engineProxyFlags). The request guard sees
// requests; this sees the connections under them, redirects and sockets
// the engine opens ahead of a request included. Each connection
// (ProxyTunnel) carries one plain-HTTP GET or one CONNECT; its host is
// resolved here and the connection is made to the address checked, so a
// name cannot change its answer in between. What requestRefusal refuses is
// answered 403 and counted with the guard's refusals of the page.
class EngineProxy : public QObject
{
    Q_OBJECT
public:
    // The search's own proxy, which connections are passed through.
    struct Upstream
    {
        QString host;
        int port = 0;
        QString user;
        QString password;
    };
    struct Page
    {
        StartPlace start;
        RefusedRequests *refused = nullptr;
        std::optional<Upstream> upstream;
    };

    // A listening socket on 127.0.0.1 with a port of the system's choice,
    // made before the engine starts (which reads its proxy switches once);
    // -1 when none could be made.
    static int listenOnLoopback(int &port);

    // Takes the listening socket.
    explicit EngineProxy(int listener, QObject *parent = nullptr);
    bool isListening() const { return m_server.isListening(); }

    // The page now rendered; none between pages, when every connection is
    // refused.
    void watch(Page page);
    void stopWatching();
    const Page *page() const { return m_page ? &*m_page : nullptr; }
    // Counted for the page being rendered, if any.
    void refused(const QString &why, const QString &address);

private:
    void accept();

    QTcpServer m_server;
    std::optional<Page> m_page;
    int m_tunnels = 0;
};
