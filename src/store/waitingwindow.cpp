#include "store/waitingwindow.h"

#include "store/storesession.h"

#include <iterator>
#include <limits>

bool WaitingWindow::Place::operator<(const Place &other) const
{
    // The table's own order: tries, then the address bytewise (SQLite's
    // BINARY collation, which QByteArray's comparison matches), then arrival.
    if (tries != other.tries)
        return tries < other.tries;
    if (const int c = url.compare(other.url); c != 0)
        return c < 0;
    return id < other.id;
}

WaitingWindow::WaitingWindow(StoreSession &session, WaitingQueue &queue)
    : m_session(session)
    , m_queue(queue)
{ }

WaitingWindow::Epoch WaitingWindow::epochNow() const
{
    return {m_session.forgottenTimes(), m_session.rollbacks(), m_session.lostGroups()};
}

bool WaitingWindow::current()
{
    if (!m_loaded)
        return false;
    const Epoch now = epochNow();
    if (now == m_epoch)
        return true;
    forget();
    return false;
}

void WaitingWindow::forget()
{
    m_loaded = false;
    m_records.clear();
    m_byId.clear();
    m_bound.reset();
    m_taken.clear();
    m_offered.reset();
}

void WaitingWindow::load()
{
    const StoreSession::Hold held = m_session.hold();
    // Taken records stay known across a load: they are not in the table's
    // order, and what they need to wait again is not read back.
    auto taken = std::move(m_taken);
    forget();
    m_taken = std::move(taken);
    const std::vector<WaitingRow> rows = m_queue.firstRows(kBatch);
    for (const WaitingRow &row : rows) {
        m_byId[row.id] = m_records.emplace(placeOf(row), row).first;
        m_taken.erase(row.id); // waits again: the file says so
    }
    if (int(rows.size()) == kBatch)
        m_bound = placeOf(rows.back());
    // Read inside the hold: the writes it applied and any failure they met
    // are behind the mark.
    m_epoch = epochNow();
    m_loaded = true;
    ++m_loads;
}

std::optional<WaitingRow> WaitingWindow::first()
{
    if (!current() || (m_records.empty() && m_bound))
        load();
    if (m_records.empty())
        return std::nullopt;
    return m_records.begin()->second;
}

std::optional<WaitingRow> WaitingWindow::firstFrom(int tries, const QByteArray &url)
{
    if (!current())
        load();
    const auto it = m_records.lower_bound(Place{tries, url, std::numeric_limits<qint64>::min()});
    if (it != m_records.end())
        return it->second;
    if (!m_bound)
        return std::nullopt;
    // Past the bound: the file answers, and the record is kept aside in
    // case it is taken.
    std::optional<WaitingRow> row;
    {
        const StoreSession::Hold held = m_session.hold();
        row = m_queue.firstFrom(tries, url);
    }
    m_offered = row;
    return row;
}

bool WaitingWindow::withinBound(const Place &place) const
{
    return !m_bound || !(*m_bound < place);
}

void WaitingWindow::insert(const WaitingRow &row)
{
    const Place place = placeOf(row);
    if (!withinBound(place))
        return; // the file keeps it; a later load finds it
    m_byId[row.id] = m_records.insert_or_assign(place, row).first;
    trim();
}

void WaitingWindow::trim()
{
    // A crawl that finds addresses faster than it fetches them would grow
    // the window without end: its tail goes back to being the file's alone.
    if (m_records.size() <= std::size_t(2 * kBatch))
        return;
    while (m_records.size() > std::size_t(kBatch)) {
        const auto last = std::prev(m_records.end());
        m_byId.erase(last->second.id);
        m_records.erase(last);
    }
    m_bound = std::prev(m_records.end())->first;
}

void WaitingWindow::appended(const WaitingRow &row)
{
    if (m_loaded)
        insert(row);
}

void WaitingWindow::taken(qint64 id)
{
    if (!m_loaded)
        return;
    if (const auto it = m_byId.find(id); it != m_byId.end()) {
        m_taken[id] = it->second->second;
        m_records.erase(it->second);
        m_byId.erase(it);
    } else if (m_offered && m_offered->id == id) {
        m_taken[id] = std::move(m_offered);
    } else {
        m_taken[id] = std::nullopt;
    }
    m_offered.reset();
}

void WaitingWindow::returned(qint64 id)
{
    if (!m_loaded)
        return;
    const auto it = m_taken.find(id);
    if (it == m_taken.end()) {
        if (m_byId.count(id) == 0)
            forget(); // a record this window never saw waits again
        return;
    }
    if (!it->second) {
        forget();
        return;
    }
    const WaitingRow row = *it->second;
    m_taken.erase(it);
    insert(row);
}

void WaitingWindow::removed(qint64 id)
{
    if (!m_loaded)
        return;
    m_taken.erase(id);
    if (const auto it = m_byId.find(id); it != m_byId.end()) {
        m_records.erase(it->second);
        m_byId.erase(it);
    }
    if (m_offered && m_offered->id == id)
        m_offered.reset();
}

void WaitingWindow::retried(qint64 id)
{
    if (!m_loaded)
        return;
    // A record retried stays taken; one not taken (the table allows it)
    // moves in the order, which only a load can follow.
    const auto it = m_taken.find(id);
    if (it == m_taken.end()) {
        if (m_byId.count(id) > 0)
            forget();
        return;
    }
    if (it->second)
        ++it->second->tries;
}

void WaitingWindow::emptied()
{
    forget();
    m_epoch = epochNow();
    m_loaded = true;
}
