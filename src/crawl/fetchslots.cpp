#include "crawl/fetchslots.h"

#include "app/crawlstate.h"
#include "settings/settingsrecords.h"

#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

QByteArray readField(const QByteArray &text, qsizetype &position)
{
    const qsizetype bar = text.indexOf('|', position);
    const qsizetype end = bar < 0 ? text.size() : bar;
    QByteArray field = text.mid(position, end - position);
    position = bar < 0 ? text.size() : bar + 1;
    return field;
}

int wholeNumber(const QByteArray &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

// The parts of a link record text a request needs: its address, the page
// it was found on, and its pair written as a record of its own.
struct RequestRecord
{
    QByteArray url;
    QByteArray pageUrl;
    QByteArray pairReference;
};

RequestRecord readRequestRecord(const QByteArray &text)
{
    RequestRecord record;
    qsizetype position = 0;
    record.url = readField(text, position);
    const int kind = wholeNumber(readField(text, position));

    const qsizetype pageMarker = text.indexOf("*#");
    if (pageMarker >= 0) {
        qsizetype pagePosition = pageMarker + 2;
        record.pageUrl = readField(text, pagePosition);
    }

    const qsizetype pairMarker = text.indexOf("**");
    if (kind != 2 && pairMarker >= 0) {
        qsizetype pairPosition = pairMarker + 2;
        const QByteArray pairUrl = readField(text, pairPosition);
        const int pairKind = wholeNumber(readField(text, pairPosition));
        const int pairWidth = wholeNumber(readField(text, pairPosition));
        const int pairHeight = wholeNumber(readField(text, pairPosition));
        const int pairReserved = wholeNumber(readField(text, pairPosition));
        record.pairReference = pairUrl + '|' + QByteArray::number(pairKind) + '|' + QByteArray::number(pairWidth) + '|'
            + QByteArray::number(pairHeight) + '|' + QByteArray::number(pairReserved) + '|' + "*#" + record.pageUrl + '|';
    }
    return record;
}

QString twoDigits(qint64 value)
{
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

} // namespace

FetchSlots::FetchSlots(CrawlState &state, SearchParameters &parameters, SystemSettings &system, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_parameters(parameters)
    , m_system(system)
{
    m_timer2.setInterval(1000);
    connect(&m_timer2, &QTimer::timeout, this, &FetchSlots::Timer2Timer);
}

FetchSlots::~FetchSlots()
{
    // The clients go before the multi handle they are attached to.
    qDeleteAll(m_activeClients);
    m_activeClients.clear();
    const QList<HttpClient *> others = findChildren<HttpClient *>(Qt::FindDirectChildrenOnly);
    qDeleteAll(others);
}

void FetchSlots::resetSlots(int slotCount)
{
    const int n = std::clamp(slotCount, 1, MaxSlots);
    BusySlots.fill(0);
    FreeSlots.fill(0);
    BusyCount = 0;
    FreeCount = n;
    for (int i = 1; i <= n; ++i)
        FreeSlots[std::size_t(i)] = n - i + 1;
    PagesInFlight = 0;
    PicturesInFlight = 0;
    for (int i = 1; i <= MaxSlots; ++i) {
        SlotState &s = slot(i);
        s.HeaderText.clear();
        s.DocumentText.clear();
        s.BytesReceived = 0;
    }
}

int FetchSlots::takeFreeSlot()
{
    if (FreeCount <= 0 || BusyCount >= MaxSlots)
        return 0;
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
    if (position == 0 || FreeCount >= MaxSlots)
        return;
    ++FreeCount;
    FreeSlots[std::size_t(FreeCount)] = slotNumber;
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
    // A released client reports nothing more, not even the request done of
    // this abort.
    client->disconnect(this);
    client->abort();
    client->deleteLater();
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

void FetchSlots::setUrlClassifier(std::function<int(const QByteArray &)> classifier)
{
    m_classifier = std::move(classifier);
}

int FetchSlots::urlClassOf(const QByteArray &address) const
{
    return m_classifier ? m_classifier(address) : 2;
}

bool FetchSlots::isPicture(const QByteArray &address) const
{
    const int urlClass = urlClassOf(address);
    return urlClass == 0 || urlClass == 1 || urlClass == 4;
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
    const RequestRecord record = readRequestRecord(linkRecordText);

    HttpRequest request;
    request.url = record.url;
    request.referrer = record.pageUrl;
    request.userAgent = m_system.agent.toLatin1();
    request.tag = slotNumber;
    request.caFile = m_caFile;
    request.bodyLimit = isPicture(record.url) ? pictureLimit() + 1 : PageBodyLimit;
    if (m_parameters.login_enabled && credentialsAllowedFor(record.url)) {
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

    SlotState &s = slot(slotNumber);
    s.HeaderText.clear();
    s.DocumentText.clear();
    s.BytesReceived = 0;
    s.PairReference = record.pairReference;

    connect(client, &HttpClient::headerBegin, this, &FetchSlots::HttpCli1HeaderBegin);
    connect(client, &HttpClient::headerEnd, this, &FetchSlots::HttpCli1HeaderEnd);
    connect(client, &HttpClient::dataReceived, this, &FetchSlots::HttpCli1DocData);
    if (reportDocumentEnd) {
        connect(client, &HttpClient::documentEnd, this,
                [this](HttpClient *c) { Q_EMIT documentEnded(c->tag(), c); });
    }
    connect(client, &HttpClient::requestDone, this, [this](HttpClient *c) { Q_EMIT requestDone(c->tag(), c); });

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
    SlotGauge &g = m_gauges[std::size_t(slotNumber)];
    g.visible = visible;
    if (!visible)
        g.progress = 0;
    g.colour = waiting ? SlotGauge::Gray : SlotGauge::Green;
    if (m_state.SlotHints)
        g.hint = hint;
    Q_EMIT slotGaugeChanged(slotNumber, g);
}

QString FetchSlots::CountersText(const CrawlState &state)
{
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
    m_timer2.stop();
    ++m_state.ElapsedSeconds;
    ShowTimes();
    if (m_state.StopRequested)
        return;

    m_speedText = QString::number(m_state.BytesThisSecond / 1024) + QStringLiteral(" k/s");
    m_state.BytesThisSecond = 0;
    Q_EMIT speedChanged(m_speedText);

    HttpClient *silent = nullptr;
    for (HttpClient *client : std::as_const(m_activeClients)) {
        SlotState &s = slot(client->tag());
        --s.TimeoutLeft;
        if (s.TimeoutLeft == 0) {
            silent = client;
            break;
        }
    }
    if (silent) {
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
        const qsizetype at = line.indexOf("Content-Type:");
        if (at < 0)
            continue;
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

qint64 FetchSlots::ContentLengthOf(const QByteArray &headerText)
{
    const QByteArray upper = headerText.toUpper();
    qsizetype at = upper.indexOf("CONTENT-LENGTH");
    if (at < 0)
        return 0;
    at += qsizetype(sizeof("CONTENT-LENGTH") - 1);
    const qsizetype colon = upper.indexOf(':', at);
    if (colon < 0)
        return 0;
    at = colon + 1;
    while (at < upper.size() && upper.at(at) == ' ')
        ++at;
    qint64 value = 0;
    while (at < upper.size() && upper.at(at) >= '0' && upper.at(at) <= '9') {
        // Lengths beyond any memory are treated as the largest one.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::numeric_limits<qint64>::max();
        value = value * 10 + (upper.at(at) - '0');
        ++at;
    }
    return value;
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
    s.HeaderText = client->headerLines().join(QByteArray());
    s.ResponseClass = ResponseClassOf(client->headerLines(), s.ResponseClass);
    s.ContentLength = ContentLengthOf(s.HeaderText);

    if (isPicture(client->address())) {
        const qint64 minimum = qint64(m_parameters.size) * 1024;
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

    const int progress = s.ContentLength != 0 ? int(s.BytesReceived * 100 / s.ContentLength) : 90;

    const qsizetype zero = chunk.indexOf('\0');
    const qsizetype textLength = zero < 0 ? chunk.size() : zero;
    const qsizetype room = PageBodyLimit - s.DocumentText.size();
    if (room > 0)
        s.DocumentText.append(chunk.constData(), std::min(textLength, room));

    if (m_state.ShowSlotProgress) {
        SlotGauge &g = m_gauges[std::size_t(number)];
        g.colour = SlotGauge::Blue;
        g.progress = progress;
        Q_EMIT slotGaugeChanged(number, g);
    }
}
