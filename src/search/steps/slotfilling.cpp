#include "search/steps/slotfilling.h"

#include "search/steps/slotgauges.h"
#include "html/linkrecord.h"
#include "net/fetchslots.h"
#include "net/httpclient.h"
#include "net/responseheaders.h"
#include "search/steps/addressends.h"
#include "search/steps/crawlstate.h"
#include "search/steps/retrypolicy.h"
#include "settings/settingsrecords.h"
#include "store/crawlstore.h"

#include <QDateTime>

#include <algorithm>

SlotFilling::SlotFilling(const Parts &parts, std::function<void()> hostFreed)
    : m_(parts)
    , m_pictures(parts.store, true)
    , m_pages(parts.store, false)
    , m_gate(parts.fetch)
{
    QObject::connect(&m_gate, &HostGate::hostFreed, &m_gate, std::move(hostFreed));
}

void SlotFilling::runStarted()
{
    m_gate.runStarted(m_.parameters);
}

void SlotFilling::startFirst(const QByteArray &address, std::function<void()> start)
{
    auto go = [this, address, start = std::move(start)] {
        if (!m_.state.phase.going())
            return; // stopped while robots.txt was read: the address waits
        start();
        m_gate.started(address);
    };
    m_gate.admitFirst(address, go);
}

void SlotFilling::restHostIfAsked(const HttpClient &client)
{
    const HttpOutcome &outcome = client.outcome();
    if (outcome.result != CURLE_OK || (outcome.httpStatus != 429 && outcome.httpStatus != 503))
        return;
    const std::optional<qint64> asked = retryAfterMs(client.headerLines(), QDateTime::currentDateTimeUtc());
    if (asked)
        m_gate.rest(client.address(), std::clamp<qint64>(*asked, 0, kLongestRestMs));
}

void SlotFilling::fill()
{
    FetchSlots &fetch = m_.fetch;
    if (!m_.parameters.picturesFirst && fetch.pagesInFlight() == 0 && fetch.freeCount() > 0 && m_pages.count() > 0)
        startWaiting(m_pages);
    fillFrom(m_pictures);
    fillFrom(m_pages);
}

void SlotFilling::fillContinued()
{
    if (m_pages.count() > 0)
        startWaiting(m_pages);
    fillFrom(m_pictures);
    fillFrom(m_pages);
}

void SlotFilling::fillFrom(WaitingList &queue)
{
    FetchSlots &fetch = m_.fetch;
    const qint64 k = std::min<qint64>(queue.count(), fetch.freeCount());
    if (fetch.busyCount() >= m_.parameters.slotCount || k <= 0)
        return;
    for (qint64 i = 0; i < k; ++i) {
        if (!startWaiting(queue))
            return;
    }
}

bool SlotFilling::startWaiting(WaitingList &queue)
{
    FetchSlots &fetch = m_.fetch;
    const bool picture = queue.pictures();
    // Read before a slot is taken, so an empty or failing table leaves the
    // bookkeeping as it was.
    std::optional<WaitingRecord> record = queue.first();
    if (!m_gate.open())
        record = firstThatMayGo(record, queue);
    // A page a redirection already led to while it waited is not asked
    // for again.
    while (!picture && record && m_.store.pageFetched(record->url)) {
        m_.ends.readElsewhere(record->id);
        record = queue.first();
    }
    if (!record || fetch.freeCount() == 0)
        return false;
    // The record stays, taken, until its request has ended: a program
    // killed meanwhile finds it waiting again. Taken before the slot, so a
    // store that fails leaves the bookkeeping as it was and nothing runs
    // twice.
    queue.take(record->id);
    const int slot = fetch.takeFreeSlot(picture);
    // The link record is read here, once: the transport gets what it needs.
    const FoundLink link = decodeLinkRecord(record->linkRecord);
    if (m_.state.showSlotProgress)
        m_.gauges.show(slot, true, true, QString::fromUtf8(link.url));
    fetch.startFetch(fetchRequestOf(link), slot, record->level, true, record->id);
    fetch.setTries(slot, record->tries);
    m_gate.started(record->url);
    return true;
}

std::optional<WaitingRecord> SlotFilling::firstThatMayGo(std::optional<WaitingRecord> record, WaitingList &queue)
{
    const bool picture = queue.pictures();
    // Each step leaves a record behind for good or skips past a whole host:
    // a crawl of one held host costs a look or two, not a walk of its table.
    while (record) {
        if (!picture && m_.store.pageFetched(record->url)) {
            m_.ends.readElsewhere(record->id);
            record = queue.firstFrom(record->tries, record->url);
            continue;
        }
        switch (m_gate.verdict(record->url)) {
        case HostGate::Verdict::Go:
            return record;
        case HostGate::Verdict::Forbidden:
            m_.ends.list(record->url, decodeLinkRecord(record->linkRecord).pageUrl, picture,
                         AddressRow{QStringLiteral("skipped: robots.txt disallows it"), AddressEnd::Skipped});
            queue.drop(record->id);
            record = queue.firstFrom(record->tries, record->url);
            break;
        case HostGate::Verdict::Held:
            record = queue.firstFrom(record->tries, HostGate::pastHost(HostGate::hostOf(record->url)));
            break;
        }
    }
    return record;
}
