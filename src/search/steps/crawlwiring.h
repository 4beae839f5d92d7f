#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>

class BigPictureThumbnails;
class CrawlCounters;
class DocumentEnd;
class FetchSlots;
class FoundRecordAdmission;
class Scheduler;
class SlotGauges;

// The connections between the crawl's steps and the transport, made in one
// place: the controller makes them, and so do the tests that drive the steps,
// so a step test runs the program's wiring and not a copy of it.
struct CrawlWiring
{
    FetchSlots &fetch;
    SlotGauges &gauges;
    CrawlCounters &counters;
    FoundRecordAdmission &admission;
    DocumentEnd &documentEnd;
    Scheduler &scheduler;
    BigPictureThumbnails &bigThumbnails;
    // Runs each step the transport hands over (the controller's command
    // guard, which reports what a step throws).
    std::function<void(const std::function<void()> &step)> runStep;
    // A thumbnail its big picture replaced, after it is counted (the views
    // drop it); may be empty.
    std::function<void(qint64 id, bool deleted)> pictureRetired;

    // The signal connections end with the transport or the gauges.
    void connect() const;
};
