#include "net/httpclient.h"

#include <algorithm>

#include "net/curlmulti.h"
#include "net/failuretext.h"
#include "net/responseheaders.h"

#include <QPointer>

#include <utility>

HttpClient::HttpClient(CurlMulti &multi, HttpRequest request, QObject *parent)
    : QObject(parent)
    , m_multi(multi)
    , m_request(std::move(request))
{ }

HttpClient::~HttpClient()
{
    detach();
    m_multi.returnEasy(std::move(m_easy));
    if (m_request.sharedBudget)
        m_request.sharedBudget->held -= m_body.size();
}

bool HttpClient::start()
{
    if (m_running || m_finished)
        return false;
    m_easy = m_multi.takeEasy();
    bool attached = attachTransfer();
    if (!attached && m_easy) {
        // A kept handle is not as new as curl_easy_reset makes it look: a
        // failed transfer leaves its receive buffer behind, and libcurl then
        // refuses CURLOPT_BUFFERSIZE on that handle for good. Such a handle
        // is dropped, and a new one carries the request, so one failed
        // address never spoils the requests after it.
        m_easy = m_multi.newEasy();
        m_outcome.result = CURLE_OK;
        m_outcome.multiResult = CURLM_OK;
        attached = attachTransfer();
    }
    if (!attached) {
        m_easy.reset(); // refused twice: not kept for anyone else
        queueCompletion();
        return false;
    }
    m_running = true;
    return true;
}

bool HttpClient::attachTransfer()
{
    if (!m_easy) {
        m_outcome.result = CURLE_FAILED_INIT;
        return false;
    }
    m_outcome.result = configure();
    if (m_outcome.result != CURLE_OK)
        return false;
    m_outcome.multiResult = m_multi.addTransfer(m_easy.get());
    if (m_outcome.multiResult != CURLM_OK)
        return false;
    m_attached = true;
    return true;
}

CURLcode HttpClient::configure()
{
    CURL *easy = m_easy.get();
    CURLcode refused = CURLE_OK;
    const auto set = [&](CURLoption option, auto value) {
        if (refused == CURLE_OK)
            refused = curl_easy_setopt(easy, option, value);
    };

    set(CURLOPT_URL, m_request.url.constData());
    set(CURLOPT_PRIVATE, static_cast<void *>(this));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SHARE, m_multi.share());
    set(CURLOPT_HEADERFUNCTION, &HttpClient::headerCallback);
    set(CURLOPT_HEADERDATA, static_cast<void *>(this));
    set(CURLOPT_WRITEFUNCTION, &HttpClient::writeCallback);
    set(CURLOPT_WRITEDATA, static_cast<void *>(this));
    // HTTP/1.1 keeps the connection for the next request to the server
    // (libcurl's connection cache lives in the multi handle); over TLS a
    // server that offers HTTP/2 gets it.
    set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
    // Switches libcurl's decoding on: a body sent with a Content-Encoding
    // arrives decoded, whether it was asked for or not (a page sent
    // gzip-encoded anyway would otherwise be read as binary noise).
    set(CURLOPT_ACCEPT_ENCODING, "");
    // Fewer, larger reads per body: one data event per 64 KB at most.
    set(CURLOPT_BUFFERSIZE, 64L * 1024);

    // Only web addresses, also after a redirection: libcurl would otherwise
    // follow a Location to ftp:// and other schemes.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, long(kMaxRedirections));

    // Certificates and host names are checked (libcurl's defaults, stated
    // so that nobody switches them off by accident).
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_request.caFile.isEmpty()) {
        // The file alone: libcurl builds its store from a file once and
        // keeps it for every later connection, while a directory of
        // certificates would be read again at each TLS connection.
        set(CURLOPT_CAINFO, m_request.caFile.constData());
        set(CURLOPT_CAPATH, static_cast<const char *>(nullptr));
    }

    if (!m_request.userAgent.isEmpty())
        set(CURLOPT_USERAGENT, m_request.userAgent.constData());
    if (!m_request.referrer.isEmpty())
        set(CURLOPT_REFERER, m_request.referrer.constData());
    m_headers.reset(curl_slist_append(nullptr, (QByteArray("Accept: ") + kAcceptText).constData()));
    // An empty header takes libcurl's Accept-Encoding off the request
    // while its decoding stays on.
    if (!m_request.acceptCompressed)
        curl_slist_append(m_headers.get(), "Accept-Encoding:");
    set(CURLOPT_HTTPHEADER, m_headers.get());

    if (!m_request.serverUser.isEmpty()) {
        // Basic only; libcurl keeps them to this host across redirections
        // (CURLOPT_UNRESTRICTED_AUTH stays off).
        set(CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        set(CURLOPT_USERNAME, m_request.serverUser.constData());
        set(CURLOPT_PASSWORD, m_request.serverPassword.constData());
    } else if (!m_request.netrcFile.isEmpty()) {
        // As curl and wget do: the login ~/.netrc holds for the host, if any.
        set(CURLOPT_NETRC, long(CURL_NETRC_OPTIONAL));
        set(CURLOPT_NETRC_FILE, m_request.netrcFile.constData());
    }

    if (!m_request.proxyHost.isEmpty()) {
        m_proxyUrl = "http://" + m_request.proxyHost;
        if (!m_request.proxyPort.isEmpty())
            m_proxyUrl += ':' + m_request.proxyPort;
        set(CURLOPT_PROXY, m_proxyUrl.constData());
        set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        if (!m_request.proxyUser.isEmpty()) {
            set(CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            set(CURLOPT_PROXYUSERNAME, m_request.proxyUser.constData());
            set(CURLOPT_PROXYPASSWORD, m_request.proxyPassword.constData());
        }
    } else {
        // The request names its proxy, the environment's included: none
        // means none, whatever libcurl would read from the environment.
        set(CURLOPT_PROXY, "");
    }
    return refused;
}

size_t HttpClient::headerCallback(char *buffer, size_t size, size_t count, void *userp)
{
    auto *self = static_cast<HttpClient *>(userp);
    const size_t n = size * count;
    if (self->m_outcome.aborted || self->m_finished)
        return 0;
    QByteArray line(buffer, qsizetype(n));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return self->onHeaderLine(line) ? n : 0;
}

bool HttpClient::onHeaderLine(const QByteArray &line)
{
    if (line.startsWith("HTTP/")) {
        // A new response: the lines of a redirection before it are dropped.
        m_currentHeaderBytes = line.size();
        m_currentLines = {line};
        m_inResponseHeaders = true;
        if (!m_headerBeginQueued) {
            m_headerBeginQueued = true;
            queue(EventType::HeaderBegin);
        }
        return true;
    }
    if (line.isEmpty()) {
        m_inResponseHeaders = false;
        return true;
    }
    if (m_inResponseHeaders) {
        m_currentHeaderBytes += line.size();
        if (m_currentHeaderBytes > kMaxHeaderBytes) {
            m_outcome.headersTooLarge = HttpOutcome::HeadersTooLarge::InAll;
            return false; // libcurl ends the transfer with a write error
        }
        m_currentLines.append(line);
    }
    return true;
}

void HttpClient::finishHeaders()
{
    if (m_headerEndQueued || m_currentLines.isEmpty())
        return;
    m_headerEndQueued = true;
    m_headerLines = m_currentLines;
    char *effective = nullptr;
    if (curl_easy_getinfo(m_easy.get(), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        m_finalAddress = QByteArray(effective);
    long status = 0;
    curl_easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &status);
    m_outcome.httpStatus = status;
    m_outcome.reasonPhrase = reasonPhraseOf(m_headerLines.first());
    curl_off_t length = -1;
    if (curl_easy_getinfo(m_easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        m_outcome.declaredLength = length;
    // libcurl checks the encoded bytes against the declared length itself
    // (a short one ends as a partial file); the decoded body is longer.
    m_outcome.decoded = isContentEncoded(m_headerLines);
    if (m_outcome.decoded) {
        m_outcome.declaredLength = -1;
        length = -1;
    }
    if (m_request.bodyTermsFor && !m_sinkChosen) {
        // No byte is kept yet, so the budget can change hands.
        HttpRequest::BodyTerms terms = m_request.bodyTermsFor(m_headerLines);
        m_request.bodyLimit = terms.limit;
        m_request.sharedBudget = std::move(terms.sharedBudget);
    }
    if (!m_sinkChosen && m_request.bodySinkFor) {
        m_sinkChosen = true;
        m_sink = m_request.bodySinkFor(m_headerLines);
    }
    // One allocation for a body of known length instead of a copy at every
    // doubling; a declared length beyond the limit is not trusted with one.
    if (!m_sink && length > 0 && length <= m_request.bodyLimit && length <= kLargestReservedBody)
        m_body.reserve(qsizetype(length));
    queue(EventType::HeaderEnd);
}

size_t HttpClient::writeCallback(char *buffer, size_t size, size_t count, void *userp)
{
    auto *self = static_cast<HttpClient *>(userp);
    const size_t n = size * count;
    if (self->m_outcome.aborted || self->m_finished)
        return 0; // stops the transfer; the abort or time-out already queued requestDone
    self->finishHeaders();
    self->m_outcome.bytesReceived += qint64(n);
    qint64 room = self->m_request.bodyLimit - self->m_keptBytes;
    // The shared budget is one of memory: a sink's bytes are not held.
    BodyBudget *budget = self->m_sink ? nullptr : self->m_request.sharedBudget.get();
    if (budget)
        room = std::min(room, budget->limit - budget->held);
    const qint64 kept = std::clamp<qint64>(room, 0, qint64(n));
    bool sinkRefused = false;
    if (kept > 0) {
        // Straight from libcurl's buffer into the sink: no copy of ours.
        if (self->m_sink)
            sinkRefused = !self->m_sink->write(buffer, kept);
        else
            self->m_body.append(buffer, qsizetype(kept));
        self->m_keptBytes += kept;
    }
    if (kept < qint64(n))
        self->m_outcome.bodyCut = true;
    if (budget)
        budget->held += kept;
    self->queue(EventType::Data, qint64(n));
    if (sinkRefused)
        return 0; // a write error ends the transfer; the sink knows why
    // Past its limit nothing more of the body can be kept, so reading on
    // only costs time: a page without a length that never ends would
    // otherwise run forever. What was kept is the answer.
    if (self->m_outcome.bytesReceived > self->m_request.bodyLimit) {
        self->m_endedAtLimit = true;
        return 0;
    }
    return n;
}

void HttpClient::onTransferDone(CURLcode result)
{
    if (m_finished)
        return;
    // The write error is our own stop at the body limit, not a fault.
    m_outcome.result = m_endedAtLimit && result == CURLE_WRITE_ERROR ? CURLE_OK : result;
    // libcurl refuses a header line past its bound as if memory ran out.
    if (result == CURLE_OUT_OF_MEMORY && !m_headerEndQueued
        && m_outcome.headersTooLarge == HttpOutcome::HeadersTooLarge::No)
        m_outcome.headersTooLarge = HttpOutcome::HeadersTooLarge::OneLine;
    if (m_easy) {
        long status = 0;
        curl_easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &status);
        if (status != 0)
            m_outcome.httpStatus = status;
        long proxyStatus = 0;
        if (curl_easy_getinfo(m_easy.get(), CURLINFO_HTTP_CONNECTCODE, &proxyStatus) == CURLE_OK)
            m_outcome.proxyStatus = proxyStatus;
        long proxyAuth = 0;
        if (!m_request.proxyHost.isEmpty()
            && curl_easy_getinfo(m_easy.get(), CURLINFO_PROXYAUTH_AVAIL, &proxyAuth) == CURLE_OK)
            m_outcome.proxyAskedLogin = proxyAuth != 0;
        long verifyResult = 0;
        if (result == CURLE_PEER_FAILED_VERIFICATION
            && curl_easy_getinfo(m_easy.get(), CURLINFO_SSL_VERIFYRESULT, &verifyResult) == CURLE_OK)
            m_outcome.tlsVerifyResult = verifyResult;
    }
    if (m_currentLines.isEmpty() == false && !m_headerEndQueued)
        finishHeaders();
    if (!m_request.proxyHost.isEmpty() && !m_headerLines.isEmpty()) {
        // Over https the proxy only tunnels, and its own answer is the
        // CONNECT's (proxyStatus).
        const QByteArray answered = m_finalAddress.isEmpty() ? m_request.url : m_finalAddress;
        m_outcome.proxyOwnAnswer = answered.startsWith("http:") && headerValue(m_headerLines, "Via").isEmpty();
    }
    detach();
    queue(EventType::DocumentEnd);
    queueCompletion();
}

void HttpClient::abort()
{
    // Until requestDone has gone out an abort still wins, also over a
    // transfer that has already ended but whose events wait for delivery.
    if (m_outcome.aborted || m_doneEmitted)
        return;
    m_outcome.aborted = true;
    if (m_outcome.result == CURLE_OK)
        m_outcome.result = CURLE_ABORTED_BY_CALLBACK;
    giveUp();
}

void HttpClient::timeOut()
{
    // A transfer that has ended reports its own outcome.
    if (m_outcome.aborted || m_finished)
        return;
    m_outcome.result = CURLE_OPERATION_TIMEDOUT;
    giveUp();
}

void HttpClient::giveUp()
{
    // Whatever was still waiting to be reported is skipped.
    m_events.clear();
    if (m_multi.insideCurl()) {
        // Cannot happen through our own events (they are never emitted
        // inside libcurl); the callbacks stop the transfer and the handle is
        // removed from the event loop instead.
        QPointer<HttpClient> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->detach();
            },
            Qt::QueuedConnection);
    } else {
        detach();
    }
    queueCompletion();
}

void HttpClient::queueCompletion()
{
    m_running = false;
    m_finished = true;
    queue(EventType::RequestDone);
}

void HttpClient::detach()
{
    if (!m_attached)
        return;
    m_attached = false;
    m_multi.removeTransfer(m_easy.get());
}

void HttpClient::queue(EventType type, qint64 bytes)
{
    // Chunks that arrive before the last one was reported are reported
    // together: the receivers count bytes, and the body holds them.
    if (type == EventType::Data && !m_events.empty() && m_events.back().type == EventType::Data) {
        m_events.back().bytes += bytes;
        return;
    }
    m_events.push_back(Event{type, bytes});
    m_multi.scheduleDelivery(this);
}

void HttpClient::deliver()
{
    if (m_delivering)
        return;
    m_delivering = true;
    const QPointer<HttpClient> self(this);
    while (!m_events.empty()) {
        const Event event = m_events.front();
        m_events.pop_front();
        // The listener first, then the signal; a handler may have deleted
        // the client (against the rules) in between.
        if (event.type == EventType::RequestDone)
            m_doneEmitted = true;
        if (m_listener) {
            tell(*m_listener, event);
            if (!self)
                return;
        }
        emitSignal(event);
        if (!self)
            return; // deleted by a handler against the rules: touch nothing
    }
    m_delivering = false;
}

void HttpClient::tell(HttpClientListener &listener, const Event &event)
{
    switch (event.type) {
    case EventType::HeaderBegin:
        listener.headerBegin(this);
        break;
    case EventType::HeaderEnd:
        listener.headerEnd(this);
        break;
    case EventType::Data:
        listener.dataReceived(this, event.bytes);
        break;
    case EventType::DocumentEnd:
        listener.documentEnd(this);
        break;
    case EventType::RequestDone:
        listener.requestDone(this);
        break;
    }
}

void HttpClient::emitSignal(const Event &event)
{
    switch (event.type) {
    case EventType::HeaderBegin:
        Q_EMIT headerBegin(this);
        break;
    case EventType::HeaderEnd:
        Q_EMIT headerEnd(this);
        break;
    case EventType::Data:
        Q_EMIT dataReceived(this, event.bytes);
        break;
    case EventType::DocumentEnd:
        Q_EMIT documentEnd(this);
        break;
    case EventType::RequestDone:
        Q_EMIT requestDone(this);
        break;
    }
}

QString HttpOutcome::failureText() const
{
    if (multiResult != CURLM_OK)
        return multiFailureText(multiResult);
    switch (headersTooLarge) {
    case HeadersTooLarge::InAll:
        return QStringLiteral("the server's headers were larger than %1 KB").arg(HttpClient::kMaxHeaderBytes / 1024);
    case HeadersTooLarge::OneLine:
        return QStringLiteral("a header line from the server was longer than %1 KB")
            .arg(HttpClient::kMaxHeaderLineBytes / 1024);
    case HeadersTooLarge::No:
        break;
    }
    if (result == CURLE_PEER_FAILED_VERIFICATION)
        return certificateFailureText(tlsVerifyResult);
    if (result != CURLE_OK && !(aborted && result == CURLE_ABORTED_BY_CALLBACK))
        return transferFailureText(result);
    if (aborted)
        return QStringLiteral("the request was given up");
    if (httpStatus < 200 || httpStatus > 299)
        return httpStatusText(httpStatus, reasonPhrase);
    return {};
}

bool HttpOutcome::transientFailure() const
{
    switch (result) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return true;
    case CURLE_OK:
        return httpStatus >= 500 || httpStatus == 429;
    default:
        return aborted;
    }
}
