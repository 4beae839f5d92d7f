#pragma once

#include <QByteArray>
#include <QString>

// How one address of a running search ended, as a front end that lists
// them hears of it: saved (with the picture's file and size), recorded as
// a duplicate of a saved picture, refused by the size limits, failed, or
// skipped by robots.txt; or a page read as the server sent it because its
// scripts could not be run (Unrendered: it is read all the same), or
// rendered with some of its requests refused (Contained). A plain
// value; the store's row is already written.
struct AddressEndReport
{
    enum class End
    {
        Saved,
        Duplicate,
        Refused,
        Failed,
        Skipped,
        Unrendered,
        Contained
    };

    End end = End::Failed;
    bool picture = true; // false: a page
    QByteArray address;
    QByteArray referrer; // the page it was found on; empty for the start page
    QString reason; // all but Saved and Duplicate
    // Saved: the picture's file; Duplicate: the file of the picture it
    // equals. Width and height 0 where not known.
    QString file;
    qint64 bytes = 0;
    int width = 0;
    int height = 0;
};
