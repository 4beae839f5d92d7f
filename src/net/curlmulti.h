#pragma once

#include "net/curlhandles.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <vector>

class HttpClient;

// Drives libcurl's multi interface from the Qt event loop: curl tells us
// which sockets to watch (QSocketNotifier) and when to call it back (one
// single-shot QTimer); we call curl_multi_socket_action when either fires.
// No thread, no polling. The HTTP clients' events are delivered only after
// curl_multi_socket_action has returned, so a handler may abort, start new
// requests or run a nested event loop without re-entering libcurl.
class CurlMulti : public QObject
{
    Q_OBJECT

public:
    // Idle connections kept for reuse.
    static constexpr long kCachedConnections = 16;

    explicit CurlMulti(QObject *parent = nullptr);
    ~CurlMulti() override;

    CURLM *handle() const { return m_multi.get(); }
    // What the transfers share beyond the multi handle's connections: TLS
    // sessions, so that a new connection to a server resumes the session
    // of an earlier one instead of a full handshake (libcurl keeps them per
    // easy handle otherwise, and the kept handles take turns). Every
    // transfer sets it; it outlives the kept easy handles.
    CURLSH *share() const { return m_share.get(); }

    // Adds or removes a client's transfer. Never called from inside a
    // libcurl callback (the clients make sure of that).
    CURLMcode addTransfer(CURL *easy);
    void removeTransfer(CURL *easy);

    // True while libcurl runs one of our calls (its callbacks run then).
    bool insideCurl() const { return m_curlDepth > 0; }

    // Easy handles are kept for the next request: a new one costs its
    // buffers and the reading of its defaults each time. A returned handle
    // is reset to curl's defaults (its connections live in the multi handle
    // either way), which is not all of a new handle: a failed transfer's
    // receive buffer stays, and a client whose kept handle refuses its
    // settings therefore starts again on a new one.
    // takeEasy gives a kept handle when there is one; newEasy always a new
    // one, for a request whose kept handle refused its settings.
    CurlEasyPtr takeEasy();
    CurlEasyPtr newEasy();
    void returnEasy(CurlEasyPtr easy);

    // Asks for a client's pending events to be delivered once the current
    // curl call has returned, or from the event loop.
    void scheduleDelivery(HttpClient *client);

private:
    struct Watch
    {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    static int socketCallback(CURL *easy, curl_socket_t socket, int what, void *userp, void *socketp);
    static int timerCallback(CURLM *multi, long timeoutMs, void *userp);

    void watchSocket(curl_socket_t socket, int what);
    void forgetSocket(curl_socket_t socket);
    void socketAction(curl_socket_t socket, int eventMask);
    void collectFinished();
    void deliverPending();

    CurlMultiPtr m_multi;
    CurlSharePtr m_share;
    QTimer m_timer;
    QHash<curl_socket_t, Watch> m_watches;
    QList<QPointer<HttpClient>> m_pending;
    std::vector<CurlEasyPtr> m_spareEasy;
    int m_curlDepth = 0;
    bool m_inAction = false;
    bool m_deliveryPosted = false;
};
