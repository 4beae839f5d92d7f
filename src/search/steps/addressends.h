#pragma once

#include "search/steps/addressendreport.h"
#include "store/storerecords.h"

#include <QByteArray>
#include <QString>

class CrawlCounters;
class CrawlDisplay;
class CrawlStore;

// The row an address that ended failed, refused or skipped is listed with.
struct AddressRow
{
    QString reason;
    AddressEnd kind = AddressEnd::Failed;
    // Which limit refused it (RefusedBySize only); the picture type switches
    // refuse a picture read as a type switched off through the same row.
    enum class SizeLimit
    {
        MaximumBytes,
        MinimumBytes,
        MinimumPixels,
        MaximumPixels,
        PictureType
    };
    SizeLimit limit = SizeLimit::MaximumBytes;
    // Why it was skipped (Skipped only).
    enum class SkipCause
    {
        Robots,
        NeitherPageNorPicture
    };
    SkipCause skip = SkipCause::Robots;
};

// The one place the scheduler writes how an address ended, and counts it.
class AddressEnds
{
public:
    AddressEnds(CrawlStore &store, CrawlCounters &counters, CrawlDisplay &display)
        : m_store(store)
        , m_counters(counters)
        , m_display(display)
    { }

    // Writes the row, counts it and reports it.
    void list(const QByteArray &address, const QByteArray &referrer, bool picture, const AddressRow &row);
    // A page read as the server sent it, since its scripts could not be run:
    // listed with the reason, counted beside the pages read.
    void readUnrendered(const QByteArray &address, const QByteArray &referrer, const QString &reason);
    // A page rendered with some of its requests refused: listed with the
    // refusals, counted beside the pages read.
    void renderedContained(const QByteArray &address, const QByteArray &referrer, const QString &reason);
    // A waiting page found read already under the address a redirection
    // led to leaves its table as read.
    void readElsewhere(qint64 pageId);
    // A page counts as fetched from now on (once, whatever the spelling
    // that led to it).
    void fetched(const QByteArray &address);

private:
    // A note beside a page that was read: a row of its own kind, reported,
    // never an end of the address.
    void notePageRead(const QByteArray &address, const QByteArray &referrer, const QString &reason, AddressEnd kind,
                      AddressEndReport::End end);

    CrawlStore &m_store;
    CrawlCounters &m_counters;
    CrawlDisplay &m_display;
};
