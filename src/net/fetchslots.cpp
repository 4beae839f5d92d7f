#include "net/fetchslots.h"

#include "net/proxyaddress.h"

#include "net/fetchcontext.h"
#include "net/responseheaders.h"
#include "net/responsekind.h"
#include "html/linkrecord.h"
#include "html/urlclass.h"
#include "html/webaddress.h"
#include "settings/settingsrecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <limits>

FetchSlots::FetchSlots(const FetchContext &context, const SearchParameters &parameters, const SystemSettings &system,
                       QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_parameters(parameters)
    , m_system(system)
{
    m_secondTick.setInterval(1000);
    connect(&m_secondTick, &QTimer::timeout, this, &FetchSlots::tickOneSecond);
}

FetchSlots::~FetchSlots()
{
    // The clients go before the multi handle they are attached to.
    delete m_releasedClients.data();
    qDeleteAll(m_activeClients);
    m_activeClients.clear();
    const QList<HttpClient *> others = findChildren<HttpClient *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(others);
}

void FetchSlots::resetSlots(int slotCount)
{
    const int n = std::clamp(slotCount, 1, kMaxSlots);
    m_busySlots.fill(0);
    m_freeSlots.fill(0);
    m_busyCount = 0;
    m_freeCount = n;
    for (int i = 1; i <= n; ++i)
        m_freeSlots[std::size_t(i)] = n - i + 1;
    m_pagesInFlight = 0;
    m_picturesInFlight = 0;
    m_netrcFile.reset();
    for (int i = 1; i <= kMaxSlots; ++i) {
        SlotState &s = slotState(i);
        s.headerText.clear();
        s.documentText.clear();
        s.bytesReceived = 0;
    }
}

int FetchSlots::takeFreeSlot(bool picture)
{
    if (m_freeCount <= 0 || m_busyCount >= kMaxSlots)
        return 0;
    const int number = m_freeSlots[std::size_t(m_freeCount)];
    m_freeSlots[std::size_t(m_freeCount)] = 0;
    --m_freeCount;
    ++m_busyCount;
    m_busySlots[std::size_t(m_busyCount)] = number;
    slotState(number).picture = picture;
    ++(picture ? m_picturesInFlight : m_pagesInFlight);
    return number;
}

void FetchSlots::releaseSlot(int slotNumber)
{
    int position = 0;
    for (int p = 1; p <= m_busyCount; ++p) {
        if (m_busySlots[std::size_t(p)] == slotNumber) {
            position = p;
            break;
        }
    }
    if (position == 0 || m_freeCount >= kMaxSlots)
        return;
    ++m_freeCount;
    m_freeSlots[std::size_t(m_freeCount)] = slotNumber;
    for (int p = position; p < m_busyCount; ++p)
        m_busySlots[std::size_t(p)] = m_busySlots[std::size_t(p) + 1];
    m_busySlots[std::size_t(m_busyCount)] = 0;
    --m_busyCount;
    int &inFlight = slotState(slotNumber).picture ? m_picturesInFlight : m_pagesInFlight;
    inFlight = std::max(0, inFlight - 1);
}

void FetchSlots::releaseClient(HttpClient *client)
{
    if (!client)
        return;
    m_activeClients.removeOne(client);
    m_heldRequestDone.remove(client);
    // A released client reports nothing more, not even the request done of
    // this abort.
    client->setListener(nullptr);
    client->abort();
    if (!m_releasedClients) {
        m_releasedClients = new QObject(this);
        m_releasedClients->deleteLater();
    }
    client->setParent(m_releasedClients);
}

void FetchSlots::holdRequestDone(HttpClient *client)
{
    if (client && m_activeClients.contains(client))
        m_heldRequestDone.insert(client, false);
}

void FetchSlots::releaseRequestDone(HttpClient *client)
{
    const auto it = m_heldRequestDone.constFind(client);
    if (it == m_heldRequestDone.cend())
        return;
    const bool arrived = it.value();
    m_heldRequestDone.erase(it);
    if (arrived && m_activeClients.contains(client))
        passRequestDone(client);
}

void FetchSlots::requestDone(HttpClient *client)
{
    const auto it = m_heldRequestDone.find(client);
    if (it != m_heldRequestDone.end())
        it.value() = true;
    else
        passRequestDone(client);
}

void FetchSlots::passRequestDone(HttpClient *client)
{
    if (m_requestDone)
        m_requestDone(client->tag(), client);
}

void FetchSlots::documentEnd(HttpClient *client)
{
    // The whole body, also past a NUL byte: intake and the page scan read
    // it from here. A late event after a stop changes nothing.
    const int number = client->tag();
    // A body too short to tell on the way is told by all of it; an empty
    // one is what its address looks like.
    if (slot(number).sniffing && !m_context.stopRequested() && client->outcome().httpStatus / 100 == 2
        && !client->body().isEmpty() && !sniff(client, true))
        return;
    if (!m_context.stopRequested())
        slotState(number).documentText = client->body();
    if (m_reportDocumentEnd.at(std::size_t(number)) && m_documentEnded)
        m_documentEnded(number, client);
}

HttpClient *FetchSlots::clientOfSlot(int slotNumber) const
{
    for (HttpClient *client : m_activeClients) {
        if (client->tag() == slotNumber)
            return client;
    }
    return nullptr;
}

void FetchSlots::setStartAddress(const QByteArray &url)
{
    const QUrl parsed(QString::fromLatin1(url));
    m_startHost = parsed.host().toLower();
    m_startPort = parsed.port(parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool FetchSlots::credentialsAllowedFor(const QByteArray &url) const
{
    if (m_startHost.isEmpty())
        return false;
    const QUrl parsed(QString::fromLatin1(url));
    const int port = parsed.port(parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    return parsed.host().toLower() == m_startHost && port == m_startPort;
}

void FetchSlots::setUrlClassifier(std::function<UrlClass(const QByteArray &)> classifier)
{
    m_classifier = std::move(classifier);
}

UrlClass FetchSlots::urlClassOf(const QByteArray &address) const
{
    return m_classifier ? m_classifier(address) : classifyUrl(address);
}

qint64 FetchSlots::pictureLimit() const
{
    // A thumbnails run keeps small pictures only, whatever the user's byte
    // window, which is for the big pictures.
    return qint64(m_context.thumbnailsRun() ? m_parameters.maxThumbnailSize : m_parameters.maxPictureSize) * 1024;
}

qint64 FetchSlots::pictureMinimum() const
{
    return m_context.thumbnailsRun() ? 0 : qint64(m_parameters.minPictureSize) * 1024;
}

void FetchSlots::setQueueKey(int slotNumber, qint64 queueKey)
{
    if (slotNumber >= 1 && slotNumber <= kMaxSlots)
        slotState(slotNumber).queueKey = queueKey;
}

void FetchSlots::setTries(int slotNumber, int tries)
{
    if (slotNumber >= 1 && slotNumber <= kMaxSlots)
        slotState(slotNumber).tries = tries;
}

HttpClient *FetchSlots::startFetch(const FetchRequest &fetch, int slotNumber, int level, bool reportDocumentEnd,
                                   qint64 queueKey)
{
    if (slotNumber < 1 || slotNumber > kMaxSlots)
        return nullptr;
    HttpRequest request = requestTo(fetch.url);
    request.referrer = fetch.referrer;
    request.tag = slotNumber;
    request.acceptCompressed = !fetch.picture();
    // Until a response says what it is (and for one without a header),
    // its body is what the address looks like.
    request.bodyLimit = fetch.picture() ? pictureLimit() + 1 : kPageBodyLimit;
    if (!fetch.picture())
        request.sharedBudget = m_pageBudget;
    request.bodyTermsFor = [this, picture = fetch.picture()](const QList<QByteArray> &headerLines) {
        return bodyTermsOf(headerLines, picture);
    };
    // A picture's bytes go straight into its file unless it declared
    // itself small; a picture address that answers with a page keeps that
    // page in memory, as does an answer whose bytes have to tell what it is.
    if (fetch.picture() && m_pictureSinks) {
        request.bodySinkFor = [this](const QList<QByteArray> &headerLines) {
            bool declared = false;
            const qint64 length = headerValue(headerLines, "Content-Length").trimmed().toLongLong(&declared);
            const bool small = declared && length < kStreamedPictureBytes;
            return !small && responseKindOf(headerLines).is == ResponseKind::Is::Picture ? m_pictureSinks() : nullptr;
        };
    }

    auto *client = new HttpClient(m_multi, request, this);
    m_activeClients.append(client);

    SlotState &s = slotState(slotNumber);
    s.queueKey = queueKey;
    s.tries = 0;
    s.timeoutLeft = m_parameters.timeout;
    s.spanSeconds = -1;
    s.spanBytes = 0;
    // Until a response says otherwise its body is what the address looks
    // like: a request that ends without any header is not taken for the
    // slot's previous response.
    s.requestClass = fetch.kind;
    s.responseClass = fetch.picture() ? fetch.kind : UrlPage;
    s.contentLength = 0;
    s.headerText.clear();
    s.documentText.clear();
    s.bytesReceived = 0;
    s.pairReference = fetch.pairReference;
    s.givenWidth = fetch.givenWidth;
    s.givenHeight = fetch.givenHeight;
    s.endReason.clear();
    s.endRefused = false;
    s.endBelowMinimum = false;
    s.endReadRefusal = SlotState::ReadRefusal::None;
    s.endKept = false;
    s.endSkipped = false;
    s.sniffing = false;

    m_reportDocumentEnd.at(std::size_t(slotNumber)) = reportDocumentEnd;
    client->setListener(this);

    s.level = level;
    client->start();
    return client;
}

HttpRequest::BodyTerms FetchSlots::bodyTermsOf(const QList<QByteArray> &headerLines, bool pictureAsked) const
{
    const ResponseKind kind = responseKindOf(headerLines);
    switch (kind.is) {
    case ResponseKind::Is::Other:
        // Not one byte of an archive or a film: its header said enough.
        return {0, {}};
    case ResponseKind::Is::Page:
        // The body is held once, by the client, and becomes the document
        // text at its end. Pages in flight together keep at most
        // kHeldPageBytes: a page that would go past it keeps what it has
        // and drops the rest, so eight huge or endless pages cannot take
        // the memory of eight.
        return {kPageBodyLimit, m_pageBudget};
    case ResponseKind::Is::Picture:
        return {pictureLimit() + 1, {}};
    case ResponseKind::Is::Unsure:
        break;
    }
    // Its bytes will tell: room for either, and a picture is not cut by
    // the pages' budget.
    if (pictureAsked)
        return {std::max(kPageBodyLimit, pictureLimit() + 1), {}};
    return {kPageBodyLimit, m_pageBudget};
}

HttpRequest FetchSlots::requestTo(const QByteArray &url) const
{
    HttpRequest request;
    request.url = url;
    request.userAgent = m_system.agent.toLatin1();
    const QByteArray extra =
        m_caFile.isEmpty() ? trustedAuthoritiesFile(m_parameters, m_system).toLocal8Bit() : m_caFile;
    if (!m_trust || m_trust->extraAuthorities() != extra)
        m_trust = std::make_unique<TrustBundle>(extra);
    request.caFile = m_trust->file();
    if (!m_netrcFile) {
        // Looked for once a run: libcurl would open it for every request,
        // and most homes have none.
        const QString netrc = QDir::homePath() + QStringLiteral("/.netrc");
        m_netrcFile = QFileInfo::exists(netrc) ? QFile::encodeName(netrc) : QByteArray();
    }
    request.netrcFile = *m_netrcFile;
    if (m_parameters.loginEnabled && credentialsAllowedFor(url)) {
        request.serverUser = m_parameters.loginUser.toLatin1();
        request.serverPassword = m_parameters.loginPassword.toLatin1();
    }
    if (m_parameters.proxyEnabled && !m_parameters.proxyAddress.isEmpty()) {
        request.proxyHost = m_parameters.proxyAddress.toLatin1();
        request.proxyPort = m_parameters.proxyPort.toLatin1();
        request.proxyUser = m_parameters.proxyUser.toLatin1();
        request.proxyPassword = m_parameters.proxyPassword.toLatin1();
    } else if (const std::optional<ProxyAddress> proxy = environmentProxyFor(url)) {
        // No proxy of its own: the one the environment names, as curl and
        // wget take it.
        request.proxyHost = proxy->host;
        request.proxyPort = proxy->port;
        request.proxyUser = proxy->user.toUtf8();
        request.proxyPassword = proxy->password.toUtf8();
    }
    return request;
}

QByteArray FetchSlots::userAgent() const
{
    return m_system.agent.toLatin1();
}

HttpClient *FetchSlots::startSideRequest(const QByteArray &url, qint64 bodyLimit)
{
    HttpRequest request = requestTo(url);
    request.bodyLimit = bodyLimit;
    request.acceptCompressed = true;
    // A child, so it goes before the multi handle it is attached to.
    auto *client = new HttpClient(m_multi, request, this);
    client->start();
    return client;
}

void FetchSlots::abortRequest(HttpClient *client)
{
    if (client)
        client->abort();
}

void FetchSlots::abortAll()
{
    const QList<HttpClient *> clients = m_activeClients;
    for (HttpClient *client : clients)
        client->abort();
}

bool FetchSlots::beingFetched(const QByteArray &address) const
{
    return std::any_of(m_activeClients.cbegin(), m_activeClients.cend(),
                       [&](const HttpClient *client) { return client->address() == address; });
}

void FetchSlots::tickOneSecond()
{
    m_secondTick.stop();
    Q_EMIT secondPassed();
    if (m_context.stopRequested())
        return;

    m_bytesLastSecond = m_bytesThisSecond;
    m_bytesThisSecond = 0;
    Q_EMIT speedMeasured(m_bytesLastSecond);

    // One request is given up per tick: the slots after it are not counted
    // this second.
    HttpClient *silent = nullptr;
    HttpClient *slow = nullptr;
    for (HttpClient *client : std::as_const(m_activeClients)) {
        if (m_heldRequestDone.contains(client))
            continue; // the body is in; only its intake is still at work
        SlotState &s = slotState(client->tag());
        if (--s.timeoutLeft == 0) {
            silent = client;
            break;
        }
        // timeout 0 means no bound at all, the rate's neither.
        if (m_parameters.timeout <= 0 || s.spanSeconds < 0 || ++s.spanSeconds < m_parameters.timeout)
            continue;
        const bool tooSlow = s.spanBytes < kSlowestBytesPerSecond * m_parameters.timeout;
        s.spanSeconds = 0;
        s.spanBytes = 0;
        if (tooSlow) {
            slow = client;
            break;
        }
    }
    if (slow) {
        // Not a passing fault: the same answer would trickle as long again.
        endRequest(
            slow->tag(),
            QStringLiteral("slower than %1 bytes/s for %2 s").arg(kSlowestBytesPerSecond).arg(m_parameters.timeout),
            false);
        Q_EMIT requestFailed(slow->tag(), slot(slow->tag()).picture);
        slow->abort();
    }
    if (silent) {
        // Silence is a passing fault like a refused connection: the record
        // is tried again, and fails only at its last try.
        const SlotState &s = slot(silent->tag());
        if (s.queueKey > 0 && s.tries + 1 < kTriesBeforeFailing) {
            silent->timeOut();
        } else {
            // Before its body the server has not answered; after, it stopped.
            const QString reason = s.spanSeconds < 0 ? QStringLiteral("no answer within %1 s").arg(m_parameters.timeout)
                                                     : QStringLiteral("no data for %1 s").arg(m_parameters.timeout);
            endRequest(silent->tag(), reason, false);
            Q_EMIT requestFailed(silent->tag(), s.picture);
            silent->abort();
        }
    }
    m_secondTick.start();
}

UrlClass FetchSlots::responseClassOf(const QList<QByteArray> &headerLines, UrlClass previous)
{
    const ResponseKind kind = responseKindOf(headerLines);
    if (kind.mediaType.isEmpty())
        return previous;
    if (kind.is == ResponseKind::Is::Picture)
        return kind.picture;
    // A picture address served as bytes of no stated kind stays a picture:
    // its bytes decide what it is once it is in.
    if (kind.is == ResponseKind::Is::Unsure && isPictureClass(previous))
        return previous;
    return UrlPage;
}

void FetchSlots::handleHeaderBegin(HttpClient *client)
{
    if (m_context.stopRequested())
        return;
    const int number = client->tag();
    Q_EMIT requestBegan(number, client->address());
    Q_EMIT requestStageChanged(number, StatusConnecting);
}

void FetchSlots::handleHeaderEnd(HttpClient *client)
{
    if (m_context.stopRequested())
        return;
    const int number = client->tag();
    SlotState &s = slotState(number);
    s.headerText = client->headerLines().join(QByteArray());
    const ResponseKind kind = responseKindOf(client->headerLines());
    if (kind.is == ResponseKind::Is::Picture)
        s.responseClass = kind.picture;
    else if (kind.is != ResponseKind::Is::Unsure)
        s.responseClass = UrlPage;
    s.sniffing = kind.unsure();
    // An encoded body is decoded as it comes: its declared length counts
    // other bytes, and the picture limits judge what arrives instead.
    s.contentLength = client->outcome().decoded ? 0 : contentLengthOf(s.headerText);
    if (hasConflictingContentLengths(client->headerLines())) {
        // No length can be trusted: the body may be cut or run into the
        // next response.
        endRequest(number, QStringLiteral("the response declared two lengths"), false);
        Q_EMIT requestFailed(number, slot(number).picture);
        client->abort();
        return;
    }

    // What the crawl has no use for ends here, whatever its address looks
    // like. An error's answer fails as an error, whatever it carries.
    if (kind.other() && client->outcome().httpStatus / 100 == 2) {
        skip(client, kind.mediaType);
        return;
    }
    // The size limits are a picture's: an address spelt as a picture that
    // answers with a page is read whatever its size.
    if (isPictureClass(s.requestClass) && isPictureClass(s.responseClass) && !client->outcome().decoded) {
        const bool belowMinimum = s.contentLength < pictureMinimum();
        if (belowMinimum || s.contentLength > pictureLimit()) {
            refusePicture(client, belowMinimum);
            return;
        }
    }
    Q_EMIT requestStageChanged(number, StatusDownloading);
}

void FetchSlots::skip(HttpClient *client, const QByteArray &mediaType)
{
    const QString type = mediaType.isEmpty() ? QStringLiteral("no type given") : QString::fromLatin1(mediaType);
    endRequest(client->tag(), QStringLiteral("skipped: not a page or a picture (%1)").arg(type), false);
    slotState(client->tag()).endSkipped = true;
    client->abort();
}

bool FetchSlots::sniff(HttpClient *client, bool whole)
{
    SlotState &s = slotState(client->tag());
    UrlClass picture = UrlPage;
    const std::optional<ResponseKind::Is> is = sniffBody(client->body(), whole, &picture);
    if (!is)
        return true;
    s.sniffing = false;
    switch (*is) {
    case ResponseKind::Is::Picture:
        s.responseClass = picture;
        return true;
    case ResponseKind::Is::Page:
        s.responseClass = UrlPage;
        return true;
    case ResponseKind::Is::Other:
    case ResponseKind::Is::Unsure:
        break;
    }
    skip(client, responseKindOf(client->headerLines()).mediaType);
    return false;
}

void FetchSlots::noteEnd(int slotNumber, const QString &reason)
{
    slotState(slotNumber).endReason = reason;
}

void FetchSlots::noteRefusedOnReading(int slotNumber, const QString &reason, SlotState::ReadRefusal refusal)
{
    SlotState &s = slotState(slotNumber);
    s.endReason = reason;
    s.endRefused = true;
    s.endReadRefusal = refusal;
}

void FetchSlots::noteKept(int slotNumber)
{
    slotState(slotNumber).endKept = true;
}

void FetchSlots::endRequest(int slotNumber, const QString &reason, bool refused)
{
    SlotState &s = slotState(slotNumber);
    s.endReason = reason;
    s.endRefused = refused;
    if (const HttpClient *client = clientOfSlot(slotNumber))
        Q_EMIT addressFailed(client->address(), reason);
}

void FetchSlots::refusePicture(HttpClient *client, bool belowMinimum)
{
    const SlotState &s = slot(client->tag());
    // Either what the server declared, or what it sent before the limit was
    // passed; a reason naming 0 bytes would say nothing.
    const QString size = s.bytesReceived > s.contentLength ? QStringLiteral("more than %1 bytes").arg(pictureLimit())
                                                           : QStringLiteral("%1 bytes").arg(s.contentLength);
    QString reason;
    if (belowMinimum)
        reason = QStringLiteral("smaller than the %1 KB minimum (%2)").arg(m_parameters.minPictureSize).arg(size);
    else if (m_context.thumbnailsRun())
        reason = QStringLiteral("larger than the %1 KB a thumbnail may weigh (%2; Options > Search, Thumbnail "
                                "Max, or --thumb-size)")
                     .arg(m_parameters.maxThumbnailSize)
                     .arg(size);
    else
        reason = QStringLiteral("larger than the %1 KB limit (%2)").arg(m_parameters.maxPictureSize).arg(size);
    endRequest(client->tag(), QStringLiteral("refused by the size limits: %1").arg(reason), true);
    slotState(client->tag()).endBelowMinimum = belowMinimum;
    Q_EMIT pictureRefused(client->tag());
    client->abort();
}

void FetchSlots::handleBodyData(HttpClient *client, qint64 bytes)
{
    if (m_context.stopRequested())
        return;
    const int number = client->tag();
    SlotState &s = slotState(number);
    s.timeoutLeft = m_parameters.timeout;
    // The rate is measured from the body's first bytes on: a slow answer
    // to the request is the silence bound's.
    if (s.spanSeconds < 0)
        s.spanSeconds = 0;
    s.spanBytes += bytes;
    s.bytesReceived += bytes;
    m_bytesThisSecond += bytes;
    // Bytes of an error's answer are no answer to sniff.
    if (s.sniffing && client->outcome().httpStatus / 100 == 2 && !sniff(client, false))
        return;

    // A picture that grows past its maximum is refused like one that
    // declared too much, also when it declared nothing: memory stays bounded
    // whatever the server sends.
    if (isPictureClass(s.requestClass) && isPictureClass(s.responseClass) && s.bytesReceived > pictureLimit()) {
        refusePicture(client);
        return;
    }

    Q_EMIT bodyReceived(number, s.bytesReceived, s.contentLength);
}
