#pragma once

#include "html/urlclass.h"
#include "pictures/pictureintake.h"
#include "store/runrecord.h"

#include <QObject>
#include <QString>

// The counters of the search that runs or was opened last,
// pages:pictures->saved:failed and the elapsed seconds. The only place they
// change; every change is announced once through changed().
class CrawlCounters : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const SearchCounts &values() const { return m_values; }

    // A new run, or the counts a stored search was left with.
    void reset() { set(SearchCounts{}); }
    void restore(const SearchCounts &counts) { set(counts); }

    void pageQueued();
    void pictureQueued();
    // A picture refused by its size before its body was read leaves the
    // waiting count; a picture whose request failed has failed as well, a
    // page only leaves its waiting count.
    void pictureRefused();
    // A waiting page found fetched already leaves the waiting count.
    void pageSkipped();
    // A request that failed before its document ended.
    void requestFailed(bool picture);
    // The intake of one finished request that was queued as a page
    // (addressClass UrlPage) or as a picture: it leaves that waiting count,
    // and a picture that came back as a page has failed.
    void countIntake(IntakeOutcome outcome, UrlClass addressClass);
    // A picture taken in whose bytes were saved already: it leaves its
    // waiting count and counts as a duplicate.
    void countDuplicate(UrlClass addressClass);
    void secondPassed();
    // A saved picture was deleted by the user.
    void pictureDeleted();
    // Failed addresses put back into the waiting tables: they wait again
    // and the pictures among them no longer count as failed.
    void failuresRequeued(int pages, int pictures);
    // The run has no request left: whatever still waits for a picture failed.
    void runEnded();

    // Panel 1: pages:pictures->saved:failed, followed by " dup:N" once
    // there are duplicates.
    QString text() const;
    // Panel 11: elapsed|remaining, empty until a picture is saved.
    QString timesText() const;
    // s seconds as hh:mm:ss (hours may have more digits).
    static QString FormatDuration(qint64 seconds);

Q_SIGNALS:
    void changed();

private:
    void set(const SearchCounts &counts);

    SearchCounts m_values;
};
