#include "search/steps/foundrecordadmission.h"

#include "search/steps/crawlcounters.h"
#include "store/crawlstore.h"
#include "store/parameterrecord.h"
#include "html/linkrecord.h"
#include "html/urladdress.h"
#include "html/urlclass.h"
#include "html/webaddress.h"
#include "settings/settingsrecords.h"

FoundRecordAdmission::FoundRecordAdmission(CrawlStore &store, CrawlCounters &counters,
                                           const SearchParameters &parameters, const SearchExtras &extras)
    : m_store(store)
    , m_counters(counters)
    , m_parameters(parameters)
    , m_extras(extras)
{ }

namespace {
// PNG pictures are always wanted; the other types have a switch each.
bool typeWanted(const SearchParameters &p, UrlClass urlClass)
{
    switch (urlClass) {
    case UrlJpeg:
        return p.jpg;
    case UrlGif:
        return p.gif;
    case UrlWebp:
        return p.webp;
    case UrlAvif:
        return p.avif;
    default:
        return true;
    }
}
} // namespace

FoundRecordAdmission::Outcome FoundRecordAdmission::admitFoundRecord(const QByteArray &text, int level)
{
    const FoundLink record = decodeLinkRecord(text);
    // Every duplicate check compares one spelling of an address; records
    // the page scan makes are already in it, older stored ones may not be.
    const QByteArray address = canonicalUrl(record.url);
    const UrlClass urlClass = record.kind;
    const bool picture = isPictureClass(urlClass);
    if (address.isEmpty() || address.size() > kLongestAddress) {
        m_counters.linkRefused(CrawlCounters::LinkFilter::TooLong);
        return Outcome::Dropped;
    }

    if (picture) {
        if (!typeWanted(m_parameters, urlClass)) {
            m_counters.linkRefused(CrawlCounters::LinkFilter::Type);
            return Outcome::DroppedForType;
        }
        // Once found, an address is fetched once: saved, in flight, waiting,
        // listed as failed, refused or skipped, or read as the page it
        // answered with.
        if (m_store.pictureSaved(address) || beingFetched(address) || m_store.isWaitingOrListed(address)
            || m_store.pageFetched(address))
            return Outcome::Dropped;
        if (!m_extras.urlIncludeText.isEmpty() && !m_extras.urlIncludeText.contains(QLatin1Char('+'))
            && !address.contains(m_extras.urlIncludeText.toUtf8())) {
            m_counters.linkRefused(CrawlCounters::LinkFilter::Keyword);
            return Outcome::Dropped;
        }
        m_counters.pictureQueued();
        // Should it answer with a page, that page is one level below this one.
        m_store.appendWaitingPicture(address, text, level + 1);
        return Outcome::QueuedPicture;
    }

    // Pages; a refused address from an IMG tag takes this road too.
    if (m_store.pageFetched(address) || beingFetched(address) || m_store.isWaitingOrListed(address))
        return Outcome::Dropped;
    // "Within The Web" keeps the crawl on the start site. Whether substrings
    // are set does not matter here: the phrase already narrowed the start
    // page down, and demanding it too would stop every crawl without one at
    // the start page.
    if (!m_parameters.allSites && !withinSite(m_startSiteRoot, address)) {
        m_counters.linkRefused(CrawlCounters::LinkFilter::OffSite);
        return Outcome::Dropped;
    }
    m_counters.pageQueued();
    m_store.appendWaitingPage(address, text, level + 1);
    return Outcome::QueuedPage;
}
