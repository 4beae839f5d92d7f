#include "net/curlmulti.h"

#include "net/httpclient.h"

#include <utility>

namespace {

// libcurl needs its global set-up once before the first handle; the
// function is reference-counted by libcurl itself in 7.84 and later.
struct CurlGlobal
{
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

void ensureCurlGlobal()
{
    static CurlGlobal global;
    (void)global;
}

} // namespace

CurlMulti::CurlMulti(QObject *parent)
    : QObject(parent)
{
    ensureCurlGlobal();
    m_multi.reset(curl_multi_init());
    // One thread only: no lock functions.
    m_share.reset(curl_share_init());
    curl_share_setopt(m_share.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_multi_setopt(m_multi.get(), CURLMOPT_SOCKETFUNCTION, &CurlMulti::socketCallback);
    curl_multi_setopt(m_multi.get(), CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi.get(), CURLMOPT_TIMERFUNCTION, &CurlMulti::timerCallback);
    curl_multi_setopt(m_multi.get(), CURLMOPT_TIMERDATA, this);
    // Connections wait in the multi handle's cache for the next request to
    // their server: two for each of the eight slots, so a crawl that moves
    // between a few hosts finds them open. Requests at once to one host
    // are the scheduler's to limit (the per-host setting), not libcurl's:
    // a request libcurl held back would count its silence while it waits.
    curl_multi_setopt(m_multi.get(), CURLMOPT_MAXCONNECTS, kCachedConnections);
    curl_multi_setopt(m_multi.get(), CURLMOPT_MAX_HOST_CONNECTIONS, 0L);
    curl_multi_setopt(m_multi.get(), CURLMOPT_MAX_TOTAL_CONNECTIONS, 0L);
    // HTTP/2 streams share one connection.
    curl_multi_setopt(m_multi.get(), CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);

    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { socketAction(CURL_SOCKET_TIMEOUT, 0); });
}

CurlMulti::~CurlMulti()
{
    // Clients are removed by their own destructors; the notifiers are our
    // children and go with us. The multi handle is cleaned up last, and the
    // connections it closes then must not call back into members gone.
    m_timer.stop();
    curl_multi_setopt(m_multi.get(), CURLMOPT_SOCKETFUNCTION, nullptr);
    curl_multi_setopt(m_multi.get(), CURLMOPT_TIMERFUNCTION, nullptr);
}

CURLMcode CurlMulti::addTransfer(CURL *easy)
{
    ++m_curlDepth;
    const CURLMcode code = curl_multi_add_handle(m_multi.get(), easy);
    --m_curlDepth;
    return code;
}

void CurlMulti::removeTransfer(CURL *easy)
{
    ++m_curlDepth;
    curl_multi_remove_handle(m_multi.get(), easy);
    --m_curlDepth;
}

CurlEasyPtr CurlMulti::newEasy()
{
    return CurlEasyPtr(curl_easy_init());
}

CurlEasyPtr CurlMulti::takeEasy()
{
    if (m_spareEasy.empty())
        return newEasy();
    CurlEasyPtr easy = std::move(m_spareEasy.back());
    m_spareEasy.pop_back();
    return easy;
}

void CurlMulti::returnEasy(CurlEasyPtr easy)
{
    // More than the slots in use at once are never needed.
    constexpr std::size_t kMaxSpare = 16;
    if (!easy || m_spareEasy.size() >= kMaxSpare)
        return;
    curl_easy_reset(easy.get());
    m_spareEasy.push_back(std::move(easy));
}

void CurlMulti::scheduleDelivery(HttpClient *client)
{
    for (const QPointer<HttpClient> &pending : std::as_const(m_pending)) {
        if (pending == client)
            return;
    }
    m_pending.append(client);
    // Inside socketAction the delivery follows when curl has returned;
    // otherwise (an abort from a handler or a timer) it comes from the
    // event loop, never from the caller's own stack.
    if (!m_inAction && !m_deliveryPosted) {
        m_deliveryPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_deliveryPosted = false;
                deliverPending();
            },
            Qt::QueuedConnection);
    }
}

int CurlMulti::socketCallback(CURL *, curl_socket_t socket, int what, void *userp, void *)
{
    auto *self = static_cast<CurlMulti *>(userp);
    if (what == CURL_POLL_REMOVE)
        self->forgetSocket(socket);
    else
        self->watchSocket(socket, what);
    return 0;
}

int CurlMulti::timerCallback(CURLM *, long timeoutMs, void *userp)
{
    auto *self = static_cast<CurlMulti *>(userp);
    if (timeoutMs < 0)
        self->m_timer.stop();
    else
        self->m_timer.start(int(timeoutMs));
    return 0;
}

void CurlMulti::watchSocket(curl_socket_t socket, int what)
{
    Watch &watch = m_watches[socket];
    const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;

    if (wantRead && !watch.read) {
        watch.read = new QSocketNotifier(qintptr(socket), QSocketNotifier::Read, this);
        connect(watch.read, &QSocketNotifier::activated, this,
                [this, socket] { socketAction(socket, CURL_CSELECT_IN); });
    }
    if (wantWrite && !watch.write) {
        watch.write = new QSocketNotifier(qintptr(socket), QSocketNotifier::Write, this);
        connect(watch.write, &QSocketNotifier::activated, this,
                [this, socket] { socketAction(socket, CURL_CSELECT_OUT); });
    }
    if (watch.read)
        watch.read->setEnabled(wantRead);
    if (watch.write)
        watch.write->setEnabled(wantWrite);
}

void CurlMulti::forgetSocket(curl_socket_t socket)
{
    const auto it = m_watches.find(socket);
    if (it == m_watches.end())
        return;
    // Switched off, not deleted: curl drops a socket from its watch list
    // after every request on a kept-alive connection and asks for it again
    // with the next one, and the next connection often gets the same number.
    // (We may be inside one of these notifiers' own activated signals.)
    for (QSocketNotifier *notifier : {it->read, it->write}) {
        if (notifier)
            notifier->setEnabled(false);
    }
}

void CurlMulti::socketAction(curl_socket_t socket, int eventMask)
{
    int running = 0;
    const bool outerAction = !m_inAction;
    m_inAction = true;
    ++m_curlDepth;
    curl_multi_socket_action(m_multi.get(), socket, eventMask, &running);
    --m_curlDepth;
    collectFinished();
    if (outerAction)
        m_inAction = false;
    deliverPending();
}

void CurlMulti::collectFinished()
{
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi.get(), &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        HttpClient *client = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &client);
        const CURLcode result = message->data.result;
        if (client)
            client->onTransferDone(result);
    }
}

void CurlMulti::deliverPending()
{
    // A handler may run a nested event loop that lands here again; the
    // nested call delivers what is pending then, and the outer loop finds
    // less to do. A client busy delivering its own events keeps them for
    // its outer delivery loop.
    while (!m_pending.isEmpty()) {
        const QPointer<HttpClient> client = m_pending.takeFirst();
        if (client)
            client->deliver();
    }
}
