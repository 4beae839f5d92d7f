#pragma once

#include "store/storerecords.h"

#include <QByteArray>

#include <optional>

// The addresses admitted and not fetched yet: pages (T_Listbox1) and
// pictures (T_Listbox7), each handed out fewest tries first, then by the
// smallest address (bytewise), equal addresses in their order of arrival.
//
// A waiting record whose request runs stays in its table, taken, until the
// request has ended (then it is deleted) or is put back (returned): a
// killed program loses nothing that was in flight. The first waiting record
// is the first one not taken; deleting a record that is gone already
// changes nothing.
class WaitingQueues
{
public:
    virtual ~WaitingQueues() = default;

    virtual qint64 appendWaitingPage(const QByteArray &url, const QByteArray &str, int level) = 0;
    virtual std::optional<WaitingPage> firstWaitingPage() = 0;
    virtual void takeWaitingPage(qint64 id) = 0;
    virtual void returnWaitingPage(qint64 id) = 0;
    virtual void deleteWaitingPage(qint64 id) = 0;
    // The request met a passing fault: the record counts one try more and
    // stays taken while it rests; returned, it waits behind every record
    // with fewer tries.
    virtual void retryWaitingPage(qint64 id) = 0;
    virtual qint64 waitingPageCount() = 0;
    // The first waiting record at or after (tries, url) in the order the
    // first one is chosen by: the way past the records of a server that
    // has to wait, without reading them one by one.
    virtual std::optional<WaitingPage> firstWaitingPageFrom(int tries, const QByteArray &url) = 0;

    // level: the one it has should it answer with a page (0: not known).
    // Returns the record's key, as a page's append does.
    virtual qint64 appendWaitingPicture(const QByteArray &url, const QByteArray &str, int level = 0) = 0;
    virtual std::optional<WaitingPicture> firstWaitingPicture() = 0;
    virtual void takeWaitingPicture(qint64 id) = 0;
    virtual void returnWaitingPicture(qint64 id) = 0;
    virtual void deleteWaitingPicture(qint64 id) = 0;
    virtual void retryWaitingPicture(qint64 id) = 0;
    virtual std::optional<WaitingPicture> firstWaitingPictureFrom(int tries, const QByteArray &url) = 0;
    virtual qint64 waitingPictureCount() = 0;

    // Every taken record waits again (continuing after a crash).
    virtual void returnAllTaken() = 0;
};
