/*
 * Decides per host whether the crawl may request an address now, must wait, or is forbidden by
 * robots.txt; a host's running requests are the fetch slots' active clients whose address starts
 * with it, plus its own robots.txt request. All times are milliseconds on one clock: start times
 * for the delay, rest deadlines, and a single wake timer aimed at the earliest due moment, whose
 * timeout emits hostFreed so the scheduler asks again. robots.txt is read once per host per run as
 * a side request, and what waited for it runs before hostFreed. runStarted must come before any
 * verdict: it sets the limits and empties the previous run's tables.
 */
#include "search/steps/hostgate.h"

#include "net/fetchslots.h"
#include "net/httpclient.h"
#include "settings/settingsrecords.h"

#include <algorithm>
#include <utility>

HostGate::HostGate(FetchSlots &fetch, QObject *parent)
    : QObject(parent)
    , m_fetch(fetch)
{
    // The clock starts once and is never restarted, so times stored on it stay comparable.
    m_clock.start();
    m_wake.setSingleShot(true);
    // Never early: a host woken a moment before its time is only held again.
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, &HostGate::hostFreed);
    m_firstWake.setSingleShot(true);
    m_firstWake.setTimerType(Qt::PreciseTimer);
    connect(&m_firstWake, &QTimer::timeout, this, [this] {
        // The action is taken out before it runs, so one it stores while running is not wiped.
        if (const std::function<void()> first = std::exchange(m_first, {}))
            first();
    });
}

HostGate::~HostGate()
{
    dropRobotsRequests();
}

void HostGate::runStarted(const SearchParameters &parameters)
{
    dropRobotsRequests();
    m_wake.stop();
    m_firstWake.stop();
    m_first = {};
    m_lastStart.clear();
    m_restingUntil.clear();
    m_robotsOf.clear();

    const int slotCount = std::clamp(parameters.slotCount, 1, int(FetchSlots::kMaxSlots));
    // With 8 slots: hostSlots 0 gives 8 per host, 3 gives 3, 12 gives 8.
    m_hostSlots = parameters.hostSlots <= 0 ? slotCount : std::min(parameters.hostSlots, slotCount);
    m_delayMs = std::max(0, parameters.hostDelay);
    m_robots = parameters.robots;
    // The timeout setting is in seconds, at least one.
    m_robotsTimeoutMs = std::max(1, parameters.timeout) * 1000;
    m_productToken = RobotsRules::productTokenOf(m_fetch.userAgent());
    // Without limiting, verdict only checks rests, and open() may report true.
    m_limiting = m_hostSlots < slotCount || m_delayMs > 0 || m_robots;
}

void HostGate::runEnded()
{
    dropRobotsRequests();
    m_wake.stop();
    m_firstWake.stop();
    m_first = {};
}

QByteArray HostGate::hostOf(QByteArrayView address)
{
    const qsizetype scheme = address.indexOf("://");
    const qsizetype slash = address.indexOf('/', scheme < 0 ? 0 : scheme + 3);
    return (slash < 0 ? address : address.first(slash + 1)).toByteArray();
}

QByteArray HostGate::pastHost(const QByteArray &host)
{
    // After "http://h/" comes "http://h0": every "http://h/..." lies between.
    if (host.endsWith('/'))
        return host.chopped(1) + '0';
    return host + '\x01';
}

int HostGate::requestsRunning(const QByteArray &host) const
{
    const QList<HttpClient *> &clients = m_fetch.activeClients();
    const auto robots = m_robotsOf.constFind(host);
    const bool readingRobots = robots != m_robotsOf.cend() && robots->client;
    return int(std::count_if(clients.cbegin(), clients.cend(),
                             [&](const HttpClient *client) { return client->address().startsWith(host); }))
        + (readingRobots ? 1 : 0);
}

qint64 HostGate::freeAt(const QByteArray &host) const
{
    if (requestsRunning(host) >= m_hostSlots)
        return -1;
    const auto last = m_lastStart.constFind(host);
    if (m_delayMs > 0 && last != m_lastStart.cend())
        return std::max(now(), last.value() + m_delayMs);
    return now();
}

HostGate::Verdict HostGate::verdict(const QByteArray &address)
{
    const QByteArray host = hostOf(address);
    const qint64 t = now();

    const auto resting = m_restingUntil.constFind(host);
    if (resting != m_restingUntil.cend()) {
        if (t < resting.value()) {
            wakeAt(resting.value());
            return Verdict::Held;
        }
        // An expired rest is erased, so open() can become true again.
        m_restingUntil.erase(resting);
    }
    if (!m_limiting)
        return Verdict::Go;
    const qint64 free = freeAt(host);
    if (free < 0)
        return Verdict::Held; // the end of one of them fills the slots again
    if (t < free) {
        wakeAt(free);
        return Verdict::Held;
    }
    if (!m_robots)
        return Verdict::Go;
    const auto robots = m_robotsOf.constFind(host);
    if (robots == m_robotsOf.cend()) {
        // The host's first address starts its robots.txt read and waits; robotsDone emits
        // hostFreed.
        fetchRobots(host);
        return Verdict::Held;
    }
    if (robots->client)
        return Verdict::Held;
    return robots->rules.allows(RobotsRules::pathAndQueryOf(address)) ? Verdict::Go : Verdict::Forbidden;
}

bool HostGate::readRobotsFirst(const QByteArray &address, std::function<void()> then)
{
    if (!m_robots)
        return false;
    const QByteArray host = hostOf(address);
    auto it = m_robotsOf.find(host);
    if (it == m_robotsOf.end()) {
        fetchRobots(host);
        // A host that fetchRobots does not read gets an entry without a client, so this returns
        // false.
        it = m_robotsOf.find(host);
    }
    if (!it->client)
        return false;
    it->then.push_back(std::move(then));
    return true;
}

void HostGate::admitFirst(const QByteArray &address, std::function<void()> then)
{
    // Re-entered once the rules are known; readRobotsFirst then returns false and the slots and
    // delay are checked.
    if (readRobotsFirst(address, [this, address, then]() { admitFirst(address, then); }))
        return;
    // Nothing else of the run has started yet: only robots.txt can have
    // used the host's slot or begun its delay, and it has ended.
    const qint64 free = m_limiting ? freeAt(hostOf(address)) : now();
    if (free <= now()) {
        then();
        return;
    }
    // One first action is kept; a later call replaces it.
    m_first = std::move(then);
    // Clamped to a day so the int conversion cannot overflow.
    m_firstWake.start(int(std::clamp<qint64>(free - now(), 0, 24 * 3600 * 1000)));
}

void HostGate::started(const QByteArray &address)
{
    // Kept only with a delay, the only case freeAt reads it.
    if (m_delayMs > 0)
        m_lastStart.insert(hostOf(address), now());
}

void HostGate::rest(const QByteArray &address, qint64 milliseconds)
{
    const QByteArray host = hostOf(address);
    const qint64 until = now() + std::max<qint64>(0, milliseconds);
    qint64 &kept = m_restingUntil[host];
    // A new host starts at 0, so until wins; a longer rest already kept is never shortened.
    kept = std::max(kept, until);
}

bool HostGate::forbids(const QByteArray &address) const
{
    if (!m_robots)
        return false;
    const auto robots = m_robotsOf.constFind(hostOf(address));
    // A host not read yet, or still being read, is not forbidden.
    return robots != m_robotsOf.cend() && !robots->client
        && !robots->rules.allows(RobotsRules::pathAndQueryOf(address));
}

bool HostGate::holdsBack() const
{
    if (m_wake.isActive() || m_firstWake.isActive())
        return true;
    return std::any_of(m_robotsOf.cbegin(), m_robotsOf.cend(), [](const Robots &r) { return !r.client.isNull(); });
}

void HostGate::wakeAt(qint64 due)
{
    // Only an earlier due moment restarts the timer; later hosts are reached when that wake asks
    // each verdict again.
    if (m_wake.isActive() && m_wakeDue <= due)
        return;
    m_wakeDue = due;
    m_wake.start(int(std::clamp<qint64>(due - now(), 0, 24 * 3600 * 1000)));
}

void HostGate::fetchRobots(const QByteArray &host)
{
    // An address without a host part has no robots.txt to read.
    if (!host.endsWith('/') || !host.contains("://")) {
        m_robotsOf.insert(host, Robots{});
        return;
    }
    // robots.txt counts against the host's delay like any request.
    started(host);
    HttpClient *client = m_fetch.startSideRequest(host + "robots.txt", kRobotsBytes);
    m_robotsOf.insert(host, Robots{client, {}, {}});
    connect(client, &HttpClient::requestDone, this, [this, host](HttpClient *done) { robotsDone(host, done); });
    // The timer belongs to the client, so it does nothing once the client is deleted.
    QTimer::singleShot(m_robotsTimeoutMs, client, [client] { client->timeOut(); });
}

void HostGate::robotsDone(const QByteArray &host, HttpClient *client)
{
    client->disconnect(this);
    client->deleteLater();
    const auto it = m_robotsOf.find(host);
    // A request dropped by a new run finds no entry or another client; its answer is ignored.
    if (it == m_robotsOf.end() || it->client != client)
        return;
    it->client = nullptr;
    // Only a file that was there is read. A missing one (404 and the other
    // 4xx) allows everything; so does one the server failed to give (5xx,
    // no answer): a server that cannot serve its robots.txt is not left
    // uncrawled, and the rests for 503 and 429 still keep the crawl gentle.
    const HttpOutcome &outcome = client->outcome();
    if (outcome.result == CURLE_OK && outcome.httpStatus >= 200 && outcome.httpStatus < 300)
        it->rules = RobotsRules(client->body(), m_productToken);
    // First what waited for these rules: a request started here keeps the
    // run from looking finished when the slots are filled next.
    const std::vector<std::function<void()>> then = std::exchange(it->then, {});
    for (const std::function<void()> &action : then)
        action();
    Q_EMIT hostFreed();
}

void HostGate::dropRobotsRequests()
{
    for (Robots &robots : m_robotsOf) {
        if (!robots.client)
            continue;
        // Disconnected first, so an end reported by the abort never reaches robotsDone.
        robots.client->disconnect(this);
        robots.client->abort();
        robots.client->deleteLater();
        robots.client = nullptr;
    }
}
