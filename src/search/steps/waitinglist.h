#pragma once

#include <QByteArray>

#include <optional>

class CrawlStore;

// A record of either waiting table, as the scheduler's steps see it.
struct WaitingRecord
{
    qint64 id = 0;
    QByteArray url;
    QByteArray linkRecord; // the link record text
    int level = 0; // a picture's should it answer with a page; 0: not known
    int tries = 0;
};

// One waiting table of the open search, pages or pictures, behind one
// face: taking, resting and ending a record are the same steps for both.
class WaitingList
{
public:
    WaitingList(CrawlStore &store, bool pictures)
        : m_store(store)
        , m_pictures(pictures)
    { }

    bool pictures() const { return m_pictures; }
    qint64 count();
    std::optional<WaitingRecord> first();
    // The first record after (tries, url) in the table's order.
    std::optional<WaitingRecord> firstFrom(int tries, const QByteArray &url);
    void take(qint64 id);
    void giveBack(qint64 id);
    void drop(qint64 id);
    // One try more; the record stays taken while it rests.
    void retry(qint64 id);

private:
    CrawlStore &m_store;
    bool m_pictures;
};
