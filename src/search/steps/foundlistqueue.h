#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <deque>
#include <functional>

class CrawlDisplay;
class FetchSlots;
class SlotGauges;
class FoundRecordAdmission;
struct CrawlState;

// Admits the found lists of read pages into the waiting tables a slice at a
// time. A long list must neither freeze the window nor starve the other
// slots, so after a few milliseconds of admitting the rest waits for the
// event loop's next turn; the page's request is completed once its whole
// list is in. Lists are admitted in the order the pages were read.
class FoundListQueue
{
public:
    struct Parts
    {
        const CrawlState &state;
        FoundRecordAdmission &admission;
        FetchSlots &fetch;
        SlotGauges &gauges;
        CrawlDisplay &display;
    };
    // A store that fails while admitting, or in a list's completion.
    using Fault = std::function<void(const QString &reason)>;

    FoundListQueue(const Parts &parts, Fault onFault);

    // Longest stretch of admitting before other events run; tests make it
    // 0 to see events between any two records.
    static constexpr qint64 kSliceMs = 4;
    void setSlice(qint64 milliseconds) { m_sliceMs = milliseconds; }

    // The found list of the page read on slot, found one level above level;
    // then runs once every record of it is admitted. The first slice runs
    // at once when no other list is waiting.
    void admit(int slot, QList<QByteArray> found, int level, std::function<void()> then);
    // A run begins: lists of an earlier one are dropped.
    void clear() { m_lists.clear(); }
    bool busy() const { return !m_lists.empty(); }

private:
    struct FoundList
    {
        int slot = 0;
        QList<QByteArray> found;
        int level = 0;
        qsizetype next = 0;
        std::function<void()> then;
    };
    void runSlice();
    void admitSome();
    void postSlice();

    Parts m_;
    Fault m_onFault;
    std::deque<FoundList> m_lists;
    qint64 m_sliceMs = kSliceMs;
    // Owns the queued slices: none runs once the queue is gone.
    QObject m_sliceOwner;
    bool m_slicePosted = false;
    bool m_inSlice = false;
};
