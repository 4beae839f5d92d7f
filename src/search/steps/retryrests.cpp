/*
 * Rests faulted records until their deadlines. rest marks the record's retry in its waiting list
 * and arms one single-shot timer for the earliest deadline; wake gives back the expired records,
 * re-arms for the others and runs the woken callback.
 */
#include "search/steps/retryrests.h"

#include "net/httpclient.h"
#include "net/responseheaders.h"
#include "net/slotstate.h"
#include "search/steps/crawlstate.h"
#include "search/steps/waitinglist.h"

#include <QDateTime>

#include <algorithm>

RetryRests::RetryRests(const CrawlState &state, CrawlStore &store, Woken woken, Fault onFault)
    : m_state(state)
    , m_store(store)
    , m_woken(std::move(woken))
    , m_onFault(std::move(onFault))
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { wake(); });
}

void RetryRests::clear()
{
    m_resting.clear();
    m_timer.stop();
}

void RetryRests::rest(const SlotState &slot, const HttpClient &client)
{
    WaitingList(m_store, slot.picture).retry(slot.queueKey);
    // A Retry-After header wins over the plan; with no header and slot.tries 1, the rest is
    // plan[1], 30000 ms by default.
    const qint64 rest = RestMs(slot.tries, retryAfterMs(client.headerLines(), QDateTime::currentDateTimeUtc()), m_plan);
    m_resting.append(RestingRecord{QDeadlineTimer(rest), slot.queueKey, slot.picture});
    arm();
}

void RetryRests::arm()
{
    if (m_resting.isEmpty()) {
        m_timer.stop();
        return;
    }
    qint64 earliest = m_resting.first().due.remainingTime();
    for (const RestingRecord &record : std::as_const(m_resting))
        earliest = std::min(earliest, record.due.remainingTime());
    // An overdue record gives 0, so the timer fires at once.
    m_timer.start(int(std::clamp<qint64>(earliest, 0, kLongestRestMs)));
}

void RetryRests::wake()
{
    // A stop leaves them taken; Continue returns every taken record.
    if (!m_state.phase.going()) {
        m_resting.clear();
        return;
    }
    // A store error while giving records back goes to the fault callback instead of escaping the
    // timer's handler.
    try {
        for (auto it = m_resting.begin(); it != m_resting.end();) {
            if (!it->due.hasExpired()) {
                ++it;
                continue;
            }
            WaitingList(m_store, it->picture).giveBack(it->id);
            it = m_resting.erase(it);
        }
        arm();
        m_woken();
    } catch (const std::exception &error) {
        m_onFault(QString::fromUtf8(error.what()));
    }
}
