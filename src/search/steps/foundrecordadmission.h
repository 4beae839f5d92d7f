#pragma once

#include <QByteArray>

#include <functional>

class CrawlCounters;
class CrawlStore;
struct SearchExtras;
struct SearchParameters;

// Decides for each found link record whether it is queued as a page, queued
// as a picture or dropped, and counts it among the waiting pages or pictures.
// The duplicate checks are lookups in the open search store. The filters
// here (picture type, keyword, off-site, overlong address) act before an
// address is admitted, so it never enters the ledger: they are counted per
// filter for the run, with no row. Everything admitted is found, and ends
// in the ledger (see CrawlStore).
class FoundRecordAdmission
{
public:
    // What became of one record.
    enum class Outcome
    {
        QueuedPage,
        QueuedPicture,
        DroppedForType, // a picture type the search does not want
        Dropped, // a duplicate, or outside the search's limits
    };

    // True when a fetch slot is fetching exactly this address now.
    using BeingFetchedCheck = std::function<bool(const QByteArray &address)>;

    FoundRecordAdmission(CrawlStore &store, CrawlCounters &counters, const SearchParameters &parameters,
                         const SearchExtras &extras);

    // siteRootOf the start address, taken when the search starts.
    void setStartSiteRoot(const QByteArray &root) { m_startSiteRoot = root; }
    void setBeingFetched(BeingFetchedCheck check) { m_beingFetched = std::move(check); }

    // One record of a found list, found on a page of the given level; a
    // queued page gets level + 1.
    Outcome admitFoundRecord(const QByteArray &text, int level);

private:
    bool beingFetched(const QByteArray &address) const { return m_beingFetched && m_beingFetched(address); }

    CrawlStore &m_store;
    CrawlCounters &m_counters;
    const SearchParameters &m_parameters;
    const SearchExtras &m_extras;
    QByteArray m_startSiteRoot;
    BeingFetchedCheck m_beingFetched;
};
