#pragma once

#include "store/waitingqueue.h"

#include <QByteArray>

#include <map>
#include <optional>
#include <unordered_map>

class StoreSession;

// The head of one waiting table, kept in memory so that handing out the
// next address does not read the store. Every read of the store on the
// event loop first applies the writes queued for the store's thread, so a
// read per request pulled the thread's work back onto the event loop.
//
// The window holds every record not taken whose place in the table's order
// is at or before its bound (all of them when it has none), read in one
// step and then kept in step by the store's own operations on the table.
// Records that would sort after the bound stay in the file alone; when the
// window runs dry it is read again. It is forgotten whenever what the
// memory says may no longer be the file's: a rollback, a group the writer
// lost, a store opened or closed.
class WaitingWindow
{
public:
    WaitingWindow(StoreSession &session, WaitingQueue &queue);

    std::optional<WaitingRow> first();
    std::optional<WaitingRow> firstFrom(int tries, const QByteArray &url);

    // The table's operations, told once the store has made (or queued) them.
    void appended(const WaitingRow &row);
    void taken(qint64 id);
    void returned(qint64 id);
    void removed(qint64 id);
    void retried(qint64 id);
    void emptied();
    void forget();

    // Reads of the store the window made, for the benchmark and the tests.
    int loads() const { return m_loads; }

    // Records read at once; twice as many are kept before the last go.
    static constexpr int kBatch = 256;

private:
    struct Place
    {
        int tries = 0;
        QByteArray url;
        qint64 id = 0;
        bool operator<(const Place &other) const;
    };
    using Records = std::map<Place, WaitingRow>;
    // What the window was read against: any change means it may be stale.
    struct Epoch
    {
        std::uint64_t forgotten = 0;
        int rollbacks = 0;
        std::uint64_t lostGroups = 0;
        bool operator==(const Epoch &) const = default;
    };

    static Place placeOf(const WaitingRow &row) { return {row.tries, row.url, row.id}; }
    Epoch epochNow() const;
    bool current();
    void load();
    bool withinBound(const Place &place) const;
    void insert(const WaitingRow &row);
    void trim();

    StoreSession &m_session;
    WaitingQueue &m_queue;
    bool m_loaded = false;
    Epoch m_epoch;
    Records m_records;
    std::unordered_map<qint64, Records::iterator> m_byId;
    std::optional<Place> m_bound; // none: every record not taken is here
    // Records taken, with what they need to wait again; nullopt when the
    // window never saw the record (it is forgotten when one comes back).
    std::unordered_map<qint64, std::optional<WaitingRow>> m_taken;
    // The last record read past the bound, which may be taken next.
    std::optional<WaitingRow> m_offered;
    int m_loads = 0;
};
