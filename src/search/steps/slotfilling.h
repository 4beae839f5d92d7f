#pragma once

#include "search/steps/hostgate.h"
#include "search/steps/waitinglist.h"

#include <QByteArray>

#include <functional>
#include <optional>

class AddressEnds;
class CrawlStore;
class FetchSlots;
class SlotGauges;
class HttpClient;
struct CrawlState;
struct SearchParameters;

// The choice of what is fetched next: free slots take waiting pictures
// before waiting pages, each as the host gate allows (a host's delay, its
// robots.txt, a rest it asked for).
class SlotFilling
{
public:
    struct Parts
    {
        const CrawlState &state;
        const SearchParameters &parameters;
        FetchSlots &fetch;
        SlotGauges &gauges;
        CrawlStore &store;
        AddressEnds &ends;
    };
    // A held host may go: the slots are to be filled again.
    SlotFilling(const Parts &parts, std::function<void()> hostFreed);

    // A run begins: the gate forgets the hosts of an earlier one.
    void runStarted();
    // Starts the first request of a new search, to address, once its
    // host's robots.txt has been read (when obeyed) and its delay has
    // passed; unless the run was stopped meanwhile.
    void startFirst(const QByteArray &address, std::function<void()> start);
    // Fills free slots; a page first when none is in flight, unless
    // pictures go first.
    void fill();
    // A continued run: a waiting page first whatever the setting, then
    // pictures and pages.
    void fillContinued();
    // A server that answered 429 or 503 with Retry-After is left alone
    // that long, whichever of its addresses is next.
    void restHostIfAsked(const HttpClient &client);
    bool holdsBack() const { return m_gate.holdsBack(); }
    // Whether robots.txt, obeyed and read, forbids the address (see HostGate).
    bool robotsForbid(const QByteArray &address) const { return m_gate.forbids(address); }
    // The run has ended: the gate lets its waiting hosts go.
    void runEnded() { m_gate.runEnded(); }

private:
    // Fills free slots from one waiting table.
    void fillFrom(WaitingList &queue);
    // Starts the first waiting record of queue on the free slot on top.
    bool startWaiting(WaitingList &queue);
    // From record on, the first waiting record whose host may be asked now;
    // on the way, pages fetched already and addresses robots.txt forbids
    // leave their table.
    std::optional<WaitingRecord> firstThatMayGo(std::optional<WaitingRecord> record, WaitingList &queue);

    Parts m_;
    WaitingList m_pictures;
    WaitingList m_pages;
    HostGate m_gate;
};
