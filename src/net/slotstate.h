#pragma once

#include "html/urlclass.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A waiting record whose requests meet passing faults (no connection, a
// time-out, 5xx, 429) fails at this try.
constexpr int kTriesBeforeFailing = 3;

// A body that trickles a byte now and then is never silent for long, and
// would hold its slot for ever: one that brings fewer bytes a second than
// this, measured over spans as long as the time-out, ends at the end of
// such a span. 1 KB/s is slower than any working line gives one request,
// and bounds a request by its size: a 1 MB picture at that rate takes 17
// minutes, and anything faster is never cut.
constexpr qint64 kSlowestBytesPerSecond = 1024;

// The record of one fetch slot for the request it runs (or ran last).
struct SlotState
{
    qint64 contentLength = 0; // declared body length, 0 when none
    qint64 bytesReceived = 0;
    int level = 0; // link depth of a page; 0 for pictures
    QByteArray pairReference; // the request's pair as a link record text, or empty
    int givenWidth = 0; // the picture's size as its page gave it, 0 where none
    int givenHeight = 0;
    UrlClass requestClass = UrlPage; // what the address asked for looks like
    UrlClass responseClass = UrlPage; // a picture class, or UrlPage for a page
    // The response's type did not tell what it is: its first bytes will.
    // Meanwhile responseClass is what the address looks like.
    bool sniffing = false;
    QByteArray headerText; // header lines joined with nothing between
    QByteArray documentText; // the body received so far
    int timeoutLeft = 0; // seconds of silence left
    // The span the rate is measured over: its seconds so far (-1 until the
    // body's first bytes), and the bytes it brought.
    int spanSeconds = -1;
    qint64 spanBytes = 0;
    bool picture = false; // counted among the pictures in flight, else the pages
    qint64 queueKey = 0; // the waiting record the request came from; 0: none
    int tries = 0; // tries of that record before this request
    // Set when the slots end the request themselves (a refusal by size,
    // silence at the last try, two lengths): why, for the address's row.
    QString endReason;
    bool endRefused = false; // refused by the size limits, not failed
    bool endBelowMinimum = false; // of those, smaller than the minimum byte size
    // Of those, refused once the picture was read: smaller than the minimum
    // width or height, too many pixels to show, or of a type switched off.
    enum class ReadRefusal
    {
        None,
        BelowMinimumPixels,
        TooManyPixels,
        TypeSwitchedOff
    };
    ReadRefusal endReadRefusal = ReadRefusal::None;
    bool endKept = false; // its document end saved the picture or recorded it as a duplicate
    // Ended at its header: the answer was neither a page nor a picture.
    bool endSkipped = false;
};

// Icons of the status line.
// StatusNone: nothing has run yet, so there is nothing to mark.
enum StatusIcon
{
    StatusNone = -1,
    StatusIdle = 0,
    StatusConnecting = 1,
    StatusDownloading = 2,
    StatusAnalysing = 3
};
