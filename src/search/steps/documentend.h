#pragma once

#include "pictures/intakejobs.h"

class CrawlCounters;
class CrawlDisplay;
class CrawlStore;
class FetchSlots;
class HttpClient;
class PictureIntake;
class SearchFinish;
class SiteWatch;
class BigPictureThumbnails;
struct CrawlState;

// The document end of a fetch slot: a page is recorded as fetched, a
// picture goes through intake and, when it is kept, into the picture table
// with its pair row; the counters follow. Why a picture failed is noted on
// its slot: the scheduler lists it with the rest of the request's end. A picture's intake runs on a
// worker thread while its slot's request done waits; a picture whose request
// was put back meanwhile (Stop) is dropped and its file removed. A picture
// that cannot be written or recorded (a full disk, a refused folder, a
// failing store) is no fault of the picture: the search stops and it waits.
class DocumentEnd
{
public:
    // Runs an answer that comes back from a worker under the same error
    // guard as every command.
    using Guard = std::function<void(const std::function<void()> &)>;

    struct Parts
    {
        const CrawlState &state;
        FetchSlots &fetch;
        PictureIntake &intake;
        CrawlStore &store;
        CrawlCounters &counters;
        CrawlDisplay &display;
        // A picture that cannot be written or recorded stops the search.
        SearchFinish &finish;
        // Whether a failed request is tried again, or finds the site down.
        SiteWatch &siteWatch;
        // The ticked thumbnails a kept big picture replaces.
        BigPictureThumbnails &thumbnails;
    };

    explicit DocumentEnd(const Parts &parts, Guard guard = {});

    void handleTransferEnd(int slot, HttpClient *client);
    // Pictures whose intake has not answered yet.
    int picturesInIntake() const { return m_jobs.pending(); }
    // A slot's finished document as intake takes it (address, referrer,
    // response class, body, pair reference, how the transfer ended).
    static FetchedDocument fetchedDocument(const FetchSlots &fetch, int slot, const HttpClient &client);

private:
    void answer(HttpClient *client, const QByteArray &address, const IntakeResult &result, qint64 queueKey);
    // queueKey: the waiting picture the document was fetched for (0: none).
    void record(int slot, const QByteArray &address, const QByteArray &referrer, IntakeResult result, qint64 queueKey);
    // A picture whose bytes the search saved already (and the setting asks
    // for it) is recorded as a duplicate of that one and its file removed.
    bool recordedAsDuplicate(int slot, const QByteArray &address, const QByteArray &referrer,
                             const IntakeResult &result, qint64 queueKey);

    Parts m_;
    Guard m_guard;
    IntakeJobs m_jobs;
};
