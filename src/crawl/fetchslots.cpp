/*
 * Runs the crawl's concurrent HTTP requests on numbered slots. A free-slot stack and a busy list
 * hand out slot numbers, and StartFetch builds and starts one HttpClient per slot. The client's
 * header, data and done signals then feed per-slot state, size checks and progress gauges. A
 * one-second timer keeps the elapsed time, speed and remaining-time estimate, and aborts a request
 * whose slot has been silent too long. Slot numbers run from 1 to MaxSlots, and index 0 of the
 * slot arrays is unused.
 */
#include "crawl/fetchslots.h"

#include "app/crawlstate.h"
#include "html/linkrecord.h"
#include "html/urlclass.h"
#include "pictures/picturechecks.h"
#include "settings/settingsrecords.h"

#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

// The pair of a request's link record, written as a link record of its own:
// empty for a page or a record without a pair.
QByteArray pairReferenceOf(const urlinfo &record)
{
    if (record.Kind == UrlPage || !record.HasPair)
        return {};
    urlinfo pair;
    pair.PageUrl = record.PageUrl;
    pair.Url = record.PairUrl;
    pair.Width = record.PairWidth;
    pair.Height = record.PairHeight;
    pair.Reserved = record.PairReserved;
    pair.Kind = record.PairKind;
    return EncodeLinkRecord(pair);
}

// Pads a value below 10 with one zero: 7 gives "07", while 42 and 123 stay as they are.
QString twoDigits(qint64 value)
{
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

} // namespace

FetchedDocument FetchSlots::fetchedDocument(int slotNumber, const HttpClient &client) const
{
    const SlotState &s = m_slots.at(std::size_t(slotNumber));
    FetchedDocument document;
    document.address = client.address();
    document.referrer = client.request().referrer;
    document.responseClass = s.ResponseClass;
    document.body = client.body();
    document.pairReference = s.PairReference;
    // An abort or a body cut at the page limit is no whole transfer either.
    const HttpOutcome &outcome = client.outcome();
    // A result of 0 after an abort or cut becomes -1, so it never reads as success; a nonzero
    // result, such as 28, is kept.
    document.transfer.curlResult = outcome.aborted || outcome.bodyCut ? (outcome.result ? int(outcome.result) : -1)
                                                                      : int(outcome.result);
    document.transfer.httpStatus = int(outcome.httpStatus);
    document.transfer.declaredLength = s.ContentLength;
    document.transfer.receivedBytes = outcome.bytesReceived;
    return document;
}

FetchSlots::FetchSlots(CrawlState &state, SearchParameters &parameters, SystemSettings &system, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_parameters(parameters)
    , m_system(system)
{
    // The tick behaves as single-shot: Timer2Timer stops the timer on entry and starts it again
    // only at its end.
    m_timer2.setInterval(1000);
    connect(&m_timer2, &QTimer::timeout, this, &FetchSlots::Timer2Timer);
}

FetchSlots::~FetchSlots()
{
    // The clients go before the multi handle they are attached to.
    qDeleteAll(m_activeClients);
    m_activeClients.clear();
    // Clients passed to releaseClient are already off the active list, but while their deleteLater
    // is pending they remain children, so they are deleted here.
    const QList<HttpClient *> others = findChildren<HttpClient *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(others);
}

void FetchSlots::resetSlots(int slotCount)
{
    // At least one slot, even for a zero or negative count, and at most MaxSlots.
    const int n = std::clamp(slotCount, 1, MaxSlots);
    BusySlots.fill(0);
    FreeSlots.fill(0);
    BusyCount = 0;
    FreeCount = n;
    // The free stack is filled downward so that slot 1 is on top: with n = 3, FreeSlots[1..3] hold
    // 3, 2, 1, and the first take gives 1.
    for (int i = 1; i <= n; ++i)
        FreeSlots[std::size_t(i)] = n - i + 1;
    PagesInFlight = 0;
    PicturesInFlight = 0;
    // The texts of every slot are cleared, not only those of the n slots now in use.
    for (int i = 1; i <= MaxSlots; ++i) {
        SlotState &s = slot(i);
        s.HeaderText.clear();
        s.DocumentText.clear();
        s.BytesReceived = 0;
    }
}

int FetchSlots::takeFreeSlot()
{
    // 0 means no slot, since real slot numbers start at 1.
    if (FreeCount <= 0 || BusyCount >= MaxSlots)
        return 0;
    // Pops the top of the free stack and appends it to the end of the busy list.
    const int number = FreeSlots[std::size_t(FreeCount)];
    FreeSlots[std::size_t(FreeCount)] = 0;
    --FreeCount;
    ++BusyCount;
    BusySlots[std::size_t(BusyCount)] = number;
    return number;
}

void FetchSlots::releaseSlot(int slotNumber)
{
    int position = 0;
    for (int p = 1; p <= BusyCount; ++p) {
        if (BusySlots[std::size_t(p)] == slotNumber) {
            position = p;
            break;
        }
    }
    // A number that is not busy changes nothing, so releasing the same slot twice frees it only
    // once.
    if (position == 0 || FreeCount >= MaxSlots)
        return;
    // The freed number goes on top of the free stack and is the next one taken.
    ++FreeCount;
    FreeSlots[std::size_t(FreeCount)] = slotNumber;
    // Later busy entries shift down one place so the list has no gaps: busy 4, 2, 7 less 2 leaves
    // 4, 7.
    for (int p = position; p < BusyCount; ++p)
        BusySlots[std::size_t(p)] = BusySlots[std::size_t(p + 1)];
    BusySlots[std::size_t(BusyCount)] = 0;
    --BusyCount;
}

void FetchSlots::releaseClient(HttpClient *client)
{
    if (!client)
        return;
    m_activeClients.removeOne(client);
    m_heldRequestDone.remove(client);
    // A released client reports nothing more, not even the request done of
    // this abort.
    client->disconnect(this);
    client->abort();
    client->deleteLater();
}

void FetchSlots::holdRequestDone(HttpClient *client)
{
    // Only active clients can be held; the stored value records whether requestDone has arrived in
    // the meantime.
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
    // The held signal is emitted once, and only if it arrived and the client is still active;
    // otherwise the hold just ends.
    if (arrived && m_activeClients.contains(client))
        Q_EMIT requestDone(client->tag(), client);
}

void FetchSlots::onRequestDone(HttpClient *client)
{
    const auto it = m_heldRequestDone.find(client);
    // While a hold lasts, the completion is only noted, and releaseRequestDone emits it later.
    if (it != m_heldRequestDone.end())
        it.value() = true;
    else
        Q_EMIT requestDone(client->tag(), client);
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
    // A URL without a port takes the scheme's default: 443 for https, 80 for anything else.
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

void FetchSlots::setUrlClassifier(std::function<int(const QByteArray &)> classifier)
{
    m_classifier = std::move(classifier);
}

int FetchSlots::urlClassOf(const QByteArray &address) const
{
    // A classifier set through setUrlClassifier replaces ClassifyUrl for isPicture.
    return m_classifier ? m_classifier(address) : ClassifyUrl(address);
}

bool FetchSlots::isPicture(const QByteArray &address) const
{
    const int urlClass = urlClassOf(address);
    return IsPictureClass(urlClass);
}

qint64 FetchSlots::pictureLimit() const
{
    // In a thumbnails run `size` holds the thumbnail maximum (10 KB).
    return qint64(m_state.SearchMode == 1 ? m_parameters.size : m_parameters.size1) * 1024;
}

HttpClient *FetchSlots::StartFetch(const QByteArray &linkRecordText, int slotNumber, int level, bool reportDocumentEnd)
{
    if (slotNumber < 1 || slotNumber > MaxSlots)
        return nullptr;
    const urlinfo record = DecodeLinkRecord(linkRecordText);

    HttpRequest request;
    request.url = record.Url;
    request.referrer = record.PageUrl;
    request.userAgent = m_system.agent.toLatin1();
    request.tag = slotNumber;
    request.caFile = m_caFile;
    // Pictures may take one byte beyond their limit, so an oversized body still reaches
    // HttpCli1DocData, whose greater-than test refuses it; pages are capped at PageBodyLimit.
    request.bodyLimit = isPicture(record.Url) ? pictureLimit() + 1 : PageBodyLimit;
    if (m_parameters.login_enabled && credentialsAllowedFor(record.Url)) {
        request.serverUser = m_parameters.login_user.toLatin1();
        request.serverPassword = m_parameters.login_password.toLatin1();
    }
    if (m_parameters.proxy_enabled && !m_parameters.proxy_address.isEmpty()) {
        request.proxyHost = m_parameters.proxy_address.toLatin1();
        request.proxyPort = m_parameters.proxy_port.toLatin1();
        request.proxyUser = m_parameters.proxy_user.toLatin1();
        request.proxyPassword = m_parameters.proxy_password.toLatin1();
    }

    auto *client = new HttpClient(m_multi, request, this);
    m_activeClients.append(client);

    // The slot's texts and byte count are cleared before the client starts, so nothing from the
    // previous request in this slot carries over.
    SlotState &s = slot(slotNumber);
    s.HeaderText.clear();
    s.DocumentText.clear();
    s.BytesReceived = 0;
    s.PairReference = pairReferenceOf(record);

    connect(client, &HttpClient::headerBegin, this, &FetchSlots::HttpCli1HeaderBegin);
    connect(client, &HttpClient::headerEnd, this, &FetchSlots::HttpCli1HeaderEnd);
    connect(client, &HttpClient::dataReceived, this, &FetchSlots::HttpCli1DocData);
    // documentEnded is forwarded only when the caller asks for it; requestDone always passes
    // through onRequestDone so that it can be held.
    if (reportDocumentEnd) {
        connect(client, &HttpClient::documentEnd, this,
                [this](HttpClient *c) { Q_EMIT documentEnded(c->tag(), c); });
    }
    connect(client, &HttpClient::requestDone, this, &FetchSlots::onRequestDone);

    s.Level = level;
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

void FetchSlots::SetSlotGauge(int slotNumber, bool waiting, bool visible, const QString &hint)
{
    if (slotNumber < 1 || slotNumber > MaxSlots)
        return;
    SlotGaugeState &g = m_gauges[std::size_t(slotNumber)];
    g.visible = visible;
    // A hidden gauge also loses its progress; gray marks waiting and green marks anything else.
    if (!visible)
        g.progress = 0;
    g.colour = waiting ? SlotGaugeState::Gray : SlotGaugeState::Green;
    if (m_state.SlotHints)
        g.hint = hint;
    Q_EMIT slotGaugeChanged(slotNumber, g);
}

void FetchSlots::ShowAnalysisProgress(int slotNumber, int progress)
{
    if (slotNumber < 1 || slotNumber > MaxSlots)
        return;
    SlotGaugeState &g = m_gauges[std::size_t(slotNumber)];
    g.visible = true;
    g.colour = SlotGaugeState::Gray;
    g.progress = progress;
    Q_EMIT slotGaugeChanged(slotNumber, g);
}

QString FetchSlots::CountersText(const CrawlState &state)
{
    // Shows waiting pages, waiting pictures, saved and failed: 12, 40, 7 and 3 give "12:40->7:3".
    return QStringLiteral("%1:%2->%3:%4")
        .arg(state.PagesWaiting)
        .arg(state.PicturesWaiting)
        .arg(state.PicturesSaved)
        .arg(state.PicturesFailed);
}

void FetchSlots::ShowCounters()
{
    Q_EMIT countersChanged(CountersText(m_state));
}

QString FetchSlots::FormatDuration(qint64 seconds)
{
    // 3725 seconds give "01:02:05"; hours are not capped, so 360000 gives "100:00:00".
    const qint64 hours = seconds / 3600;
    const qint64 rest = seconds % 3600;
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(rest / 60) + QLatin1Char(':') + twoDigits(rest % 60);
}

void FetchSlots::ShowTimes()
{
    if (m_state.PicturesSaved > 0) {
        // Whole-number division throughout; failed pictures weigh a tenth.
        const qint64 divisor = qint64(m_state.PicturesSaved) + m_state.PicturesFailed / 10;
        const qint64 remaining =
            qint64(m_state.PagesWaiting + m_state.PicturesWaiting) * m_state.ElapsedSeconds / divisor;
        m_timesText = FormatDuration(m_state.ElapsedSeconds) + QLatin1Char('|') + FormatDuration(remaining);
    } else {
        m_timesText.clear();
    }
    Q_EMIT timesChanged(m_timesText);
}

bool FetchSlots::BeingFetched(const QByteArray &address) const
{
    return std::any_of(m_activeClients.cbegin(), m_activeClients.cend(),
                       [&](const HttpClient *client) { return client->address() == address; });
}

void FetchSlots::Timer2Timer()
{
    // Stopping first keeps ticks from piling up while this runs; returning on a stop request
    // leaves the timer stopped.
    m_timer2.stop();
    ++m_state.ElapsedSeconds;
    ShowTimes();
    if (m_state.StopRequested)
        return;

    // Shows whole KiB per second, since the counter is cleared every tick: 52000 bytes show "50
    // k/s".
    m_speedText = QString::number(m_state.BytesThisSecond / 1024) + QStringLiteral(" k/s");
    m_state.BytesThisSecond = 0;
    Q_EMIT speedChanged(m_speedText);

    HttpClient *silent = nullptr;
    // Each tick counts down one second for every unheld client, and every data chunk resets
    // TimeoutLeft, so the count measures silence. The first slot to reach 0 ends the loop, leaving
    // the rest uncounted this tick, and only that client is aborted.
    for (HttpClient *client : std::as_const(m_activeClients)) {
        if (m_heldRequestDone.contains(client))
            continue; // the body is in; only its intake is still at work
        SlotState &s = slot(client->tag());
        --s.TimeoutLeft;
        if (s.TimeoutLeft == 0) {
            silent = client;
            break;
        }
    }
    if (silent) {
        // The silent request is counted as a failed picture, and the waiting count never goes
        // below 0.
        m_state.PicturesWaiting = std::max(0, m_state.PicturesWaiting - 1);
        ++m_state.PicturesFailed;
        ShowCounters();
        silent->abort();
    }
    m_timer2.start();
}

int FetchSlots::ResponseClassOf(const QList<QByteArray> &headerLines, int previous)
{
    for (const QByteArray &line : headerLines) {
        // Only the first line holding "Content-Type:" decides the class; with no such line, the
        // previous class is kept.
        const qsizetype at = line.indexOf("Content-Type:");
        if (at < 0)
            continue;
        // Offset 14 skips "Content-Type: " with its space, and offset 20 also skips "image/". The
        // subtype must be the whole rest of the line: "image/png" gives 4, while "image/webp" or a
        // non-image type gives 2.
        if (line.mid(at + 14, 5) != "image")
            return 2;
        const QByteArray subtype = line.mid(at + 20);
        if (subtype == "jpeg")
            return 0;
        if (subtype == "gif")
            return 1;
        if (subtype == "png")
            return 4;
        return 2;
    }
    return previous;
}

void FetchSlots::HttpCli1HeaderBegin(HttpClient *client)
{
    if (m_state.StopRequested)
        return;
    const int number = client->tag();
    if (m_state.ShowSlotProgress)
        SetSlotGauge(number, true, true, QString::fromLatin1(client->address()));
    Q_EMIT statusRequested(StatusConnecting, QStringLiteral("Thread%1 connecting.. ").arg(number));
}

void FetchSlots::HttpCli1HeaderEnd(HttpClient *client)
{
    if (m_state.StopRequested)
        return;
    const int number = client->tag();
    SlotState &s = slot(number);
    // Header lines are joined with no separator before ContentLengthOf reads the length.
    s.HeaderText = client->headerLines().join(QByteArray());
    s.ResponseClass = ResponseClassOf(client->headerLines(), s.ResponseClass);
    s.ContentLength = ContentLengthOf(s.HeaderText);

    if (isPicture(client->address())) {
        const qint64 minimum = qint64(m_parameters.size) * 1024;
        // In mode 1, a declared length above size KB is refused; otherwise it must lie between
        // size and size1 KB. With 20 and 500, a length of 10000 bytes is refused and 100000
        // passes.
        const bool refused = m_state.SearchMode == 1
            ? s.ContentLength > minimum
            : (s.ContentLength < minimum || s.ContentLength > qint64(m_parameters.size1) * 1024);
        if (refused) {
            refusePicture(client);
            return;
        }
    }
    Q_EMIT statusRequested(StatusDownloading, QStringLiteral("Thread%1 downloading.. ").arg(number));
}

void FetchSlots::refusePicture(HttpClient *client)
{
    // A refused picture leaves the waiting count without being counted as failed.
    m_state.PicturesWaiting = std::max(0, m_state.PicturesWaiting - 1);
    ShowCounters();
    client->abort();
}

void FetchSlots::HttpCli1DocData(HttpClient *client, const QByteArray &chunk)
{
    if (m_state.StopRequested)
        return;
    const int number = client->tag();
    SlotState &s = slot(number);
    // Every chunk restarts the silence countdown that Timer2Timer checks.
    s.TimeoutLeft = m_parameters.timeout;
    s.BytesReceived += chunk.size();
    m_state.BytesThisSecond += chunk.size();

    // A picture that grows past its maximum is refused like one that
    // declared too much, also when it declared nothing: memory stays bounded
    // whatever the server sends.
    if (isPicture(client->address()) && s.BytesReceived > pictureLimit()) {
        refusePicture(client);
        return;
    }

    // Percent of the declared length, so 30000 of 120000 gives 25; 90 when no length was declared.
    const int progress = s.ContentLength != 0 ? int(s.BytesReceived * 100 / s.ContentLength) : 90;

    // Only the bytes before a chunk's first NUL are kept, and the total stays within
    // PageBodyLimit; later chunks are still appended after a cut chunk.
    const qsizetype zero = chunk.indexOf('\0');
    const qsizetype textLength = zero < 0 ? chunk.size() : zero;
    const qsizetype room = PageBodyLimit - s.DocumentText.size();
    if (room > 0)
        s.DocumentText.append(chunk.constData(), std::min(textLength, room));

    if (m_state.ShowSlotProgress) {
        SlotGaugeState &g = m_gauges[std::size_t(number)];
        g.colour = SlotGaugeState::Blue;
        g.progress = progress;
        Q_EMIT slotGaugeChanged(number, g);
    }
}
