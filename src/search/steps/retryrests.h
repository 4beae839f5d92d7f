#pragma once

#include "search/steps/retrypolicy.h"

#include <QDeadlineTimer>
#include <QList>
#include <QTimer>

#include <array>
#include <functional>

class CrawlStore;
class HttpClient;
struct CrawlState;
struct SlotState;

// Records resting after a passing fault until they are tried again: each
// keeps its deadline, one timer wakes the run when the earliest is over,
// and the records whose rest is over wait in their tables again.
class RetryRests
{
public:
    using Plan = std::array<qint64, kTriesBeforeFailing - 1>;
    // Runs after rested records were returned (the slots are filled).
    using Woken = std::function<void()>;
    using Fault = std::function<void(const QString &reason)>;

    RetryRests(const CrawlState &state, CrawlStore &store, Woken woken, Fault onFault);

    // The request on slot met a passing fault: its record counts one try
    // more and rests, still taken, for the server's Retry-After or the
    // plan's time.
    void rest(const SlotState &slot, const HttpClient &client);
    // A run begins: records of an earlier one do not rest (Continue
    // returns every taken record).
    void clear();
    qsizetype count() const { return m_resting.size(); }
    // Rests after the first and second passing fault; tests shorten them.
    void setPlan(const Plan &plan) { m_plan = plan; }

private:
    struct RestingRecord
    {
        QDeadlineTimer due;
        qint64 id = 0;
        bool picture = false;
    };
    void wake();
    void arm();

    const CrawlState &m_state;
    CrawlStore &m_store;
    Woken m_woken;
    Fault m_onFault;
    Plan m_plan = kRestMs;
    QList<RestingRecord> m_resting;
    QTimer m_timer;
};
