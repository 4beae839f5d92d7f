/*
 * Judges each ended request for what it says of its server: whether the start site is down, and
 * whether a refused connection is retried. siteIsDown caches one verdict per request object, so
 * repeated asks agree until forget clears it. judge notes every site that answered and, for the
 * start site only, resets or extends a fault window. Site roots are cached per
 * scheme-and-authority prefix, and runStarted clears all run state.
 */
#include "search/steps/sitewatch.h"

#include "html/urladdress.h"
#include "html/webaddress.h"
#include "net/httpclient.h"
#include "net/slotstate.h"
#include "search/steps/searchrun.h"

#include <QElapsedTimer>

SiteWatch::SiteWatch(const SearchRun &run)
    : m_run(run)
    , m_now([] {
        // One clock shared by every instance, started at its first call; m_now returns
        // milliseconds since then.
        static const QElapsedTimer started = [] {
            QElapsedTimer timer;
            timer.start();
            return timer;
        }();
        return started.elapsed();
    })
{ }

void SiteWatch::runStarted()
{
    m_judged = nullptr;
    m_faultsSince = -1;
    m_awayAddresses.clear();
    m_answeredSites.clear();
    m_siteOfAuthority.clear();
}

QByteArray SiteWatch::startSite()
{
    // The start site is worked out again only when the start address changes.
    if (m_startSiteOf != m_run.startUrl) {
        m_startSiteOf = m_run.startUrl;
        m_startSite = siteRootOf(canonicalUrl(m_run.startUrl));
    }
    return m_startSite;
}

QByteArray SiteWatch::siteOf(const QByteArray &address)
{
    // Every request is judged, and reading a whole address costs more than
    // the rest of the judgement: an address's site depends on its scheme and
    // authority alone, so each of those is read once.
    const qsizetype authority = address.indexOf("//");
    if (authority < 0)
        return siteRootOf(canonicalUrl(address));
    qsizetype end = authority + 2;
    while (end < address.size() && address[end] != '/' && address[end] != '?' && address[end] != '#'
           && address[end] != '\\')
        ++end;
    const QByteArray key = address.first(end);
    auto known = m_siteOfAuthority.constFind(key);
    if (known == m_siteOfAuthority.cend())
        known = m_siteOfAuthority.insert(key, siteRootOf(canonicalUrl(key)));
    return known.value();
}

bool SiteWatch::siteIsDown(const HttpClient &client)
{
    if (m_judged != &client) {
        m_judged = &client;
        m_verdict = judge(client);
    }
    return m_verdict;
}

bool SiteWatch::judge(const HttpClient &client)
{
    const HttpOutcome &outcome = client.outcome();
    const QByteArray site = siteOf(client.address());
    if (outcome.httpStatus > 0)
        m_answeredSites.insert(site);
    // Other hosts neither begin nor end the start site's trouble.
    if (site != startSite())
        return false;
    if (outcome.aborted || !saysServerAway(outcome)) {
        m_faultsSince = -1;
        m_awayAddresses.clear();
        return false;
    }
    const qint64 now = m_now();
    if (m_faultsSince < 0)
        m_faultsSince = now;
    m_awayAddresses.insert(canonicalUrl(client.address()));
    // Faults at 0 ms and 30000 ms on two different addresses give true; the same address twice
    // gives false.
    return now - m_faultsSince >= kSiteDownMs && m_awayAddresses.size() >= 2;
}

bool SiteWatch::triedAgain(const SlotState &slot, const HttpClient &client)
{
    if (!outcomeTriedAgain(slot, client.outcome()))
        return false;
    // Only a refused connection depends on the site: it is tried again if the start site refused
    // it or its site answered earlier in this run.
    if (client.outcome().result != CURLE_COULDNT_CONNECT)
        return true;
    const QByteArray site = siteOf(client.address());
    return site == startSite() || m_answeredSites.contains(site);
}
