#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What the front ends read of the searches of the history without opening
// them: plain values, copied out of each search's own store. Addresses come
// with any login already taken out.

// One search of the history as a listing shows it.
struct StoredSearchListing
{
    enum class Mode
    {
        Unknown,
        AnyPictures,
        Thumbnails,
        BigPictures
    };
    enum class State
    {
        Unknown,
        Stopped,
        Running,
        Finished
    };

    QString name;
    Mode mode = Mode::Unknown;
    State state = State::Unknown;
    // False when the store could not be read (busy in another program, or
    // damaged): the figures below are not known.
    bool storeRead = false;
    QString counters; // pages:pictures->saved:failed, "-" without a record
    qint64 pictureCount = 0;
    QString startAddress;
};

// One picture of a stored search; row counts from 1 in the store's order.
struct StoredPictureRow
{
    qint64 row = 0;
    bool ticked = false;
    QByteArray type; // the type's first file ending, "?" when not known
    int width = 0; // 0 x 0: not known (a picture saved by an older Lumora)
    int height = 0;
    qint64 bytes = 0;
    QString file;
    QByteArray address;
    QByteArray pairedAddress; // the big picture's address; empty when none
};

// An address of a stored search that failed, was refused by the size
// limits or skipped by robots.txt, and why.
struct StoredFailureRow
{
    QByteArray address;
    QString reason;
};

// Which pictures of a stored search a tick command turns.
struct TickRequest
{
    enum class Choice
    {
        All,
        None,
        WebDirectory,
        Rows
    };

    Choice choice = Choice::All;
    QByteArray webDirectory;
    QList<qint64> rows; // numbers of StoredPictureRow::row
    bool on = true; // tick, or untick (WebDirectory and Rows only)
};

// What a tick command left.
struct TickOutcome
{
    qint64 ticked = 0;
    qint64 pictures = 0;
    // Pictures outside a link that were asked to be ticked, which the store
    // refuses; notTicked says so when there are any.
    qint64 refused = 0;
    QString notTicked;
};
