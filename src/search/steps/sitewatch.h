#pragma once

#include "search/steps/retrypolicy.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <functional>

class HttpClient;
struct SearchRun;
struct SlotState;

// Reads each ended request for what it says of its server. A request's
// document end and its request done both ask, and get the same answer: a
// picture whose last try finds the site down waits with the others instead
// of being failed a moment before the search stops.
//  - The start site is taken for down once faults that say its server is
//    away (no connection, no answer, 502-504) have ended every request to it
//    for kSiteDownMs, for more than one address: one broken address alone
//    fails at its last try instead.
//  - A connection refused by another host that has not answered in this
//    run is a dead link, not a passing fault: it fails at once instead of
//    resting twice at the end of the crawl.
class SiteWatch
{
public:
    explicit SiteWatch(const SearchRun &run);

    // A run begins: nothing of an earlier one counts.
    void runStarted();
    // True when this request finds the start site down (asked again for the
    // same request, the same answer).
    bool siteIsDown(const HttpClient &client);
    // The request has ended: a later one at the same address in memory is
    // judged anew.
    void forget(const HttpClient &client)
    {
        if (m_judged == &client)
            m_judged = nullptr;
    }
    // Whether the request's waiting record is tried again.
    bool triedAgain(const SlotState &slot, const HttpClient &client);

    // When every request has met a passing fault for this long, the site is
    // taken for down and the search stops.
    static constexpr qint64 kSiteDownMs = 30000;
    // The rests before the last try outlast it: a site that went away stops
    // the search with its addresses waiting instead of failing them.
    static_assert(kRestMs[0] + kRestMs[1] > kSiteDownMs);
    // Milliseconds of a steady clock; tests step it.
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }

private:
    QByteArray startSite();
    bool judge(const HttpClient &client);
    QByteArray siteOf(const QByteArray &address);

    const SearchRun &m_run;
    std::function<qint64()> m_now;
    const HttpClient *m_judged = nullptr; // the request the last answer was for
    bool m_verdict = false;
    qint64 m_faultsSince = -1; // -1: the last request to the start site did not say it was away
    QSet<QByteArray> m_awayAddresses; // addresses that said so since then
    QSet<QByteArray> m_answeredSites; // site roots that answered in this run
    QHash<QByteArray, QByteArray> m_siteOfAuthority; // "scheme://authority" -> its site root
    QByteArray m_startSiteOf; // the start address m_startSite was read from
    QByteArray m_startSite;
};
