/*
 * Checks the fetch slots: a numbered pool of slots that start HTTP requests, class each answer,
 * gate pictures by size, give up on silent or slow transfers one tick at a time and report through
 * signals and callbacks. The fixture wires those signals to CrawlCounters and SlotGauges as the
 * search does, and records each finished slot, its outcome and each document end. Each test takes
 * a free slot and calls startFetch, then turns the event loop with waitFor until the done list
 * grows. Local servers supply the answers. The done callback frees the slot and hands back the
 * client, so every case starts with no busy slot.
 */
#include "net/fetchslots.h"
#include "net/responsekind.h"

#include "net/fetchcontext.h"
#include "search/steps/crawlcounters.h"
#include "search/steps/crawlstate.h"
#include "search/steps/documentend.h"
#include "search/steps/slotgauges.h"
#include "search/steps/transfertexts.h"
#include "settings/settingsrecords.h"

#include "loopbackservers.h"
#include "support/sandbox.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>

#include <limits>
#include <memory>
#include <optional>

namespace {

// Builds a picture link record: the address followed by the pipe-separated fields and the referrer
// after '#' that decodeLinkRecord reads. The tests start it at level 0, so it takes a picture
// slot.
QByteArray pictureRecord(const QByteArray &url)
{
    return url + "|0|0|0|0|*#http://127.0.0.1/p.html|";
}

// The run as the fetch slots see it, set by each test.
struct TestContext : FetchContext
{
    // Returned by stopRequested; set to see that a run asked to stop still finishes requests but
    // reports nothing about them.
    bool stopAsked = false;
    // Switches the size gate to the thumbnail rule: no minimum, and a cap of maxThumbnailSize KB
    // in place of maxPictureSize, as the SizeGate cases show.
    bool thumbnails = false;

    bool stopRequested() const override { return stopAsked; }
    bool thumbnailsRun() const override { return thumbnails; }
};

// Owns one FetchSlots with its settings and counters, and the lists the callbacks fill. Tests read
// those lists after waitFor returns.
class FetchSlotsTest : public ::testing::Test
{
protected:
    // The connections are made before any request starts, so no signal of the first request is
    // missed.
    FetchSlotsTest()
    {
        // Counted as the search counts them.
        QObject::connect(&fetch, &FetchSlots::secondPassed, &counters, &CrawlCounters::secondPassed);
        // The int argument is ignored: a refused picture only ends one picture address with
        // End::Refused.
        QObject::connect(&fetch, &FetchSlots::pictureRefused, &counters,
                         [this](int) { counters.addressEnded(true, CrawlCounters::End::Refused); });
        // The flag picks which kind's counts the failure moves: the failed-page case lowers the
        // pages, not the pictures.
        QObject::connect(&fetch, &FetchSlots::requestFailed, &counters,
                         [this](int, bool picture) { counters.addressEnded(picture, CrawlCounters::End::Failed); });
        // Starts with the default number of slots; a test that needs more calls resetSlots again.
        fetch.resetSlots(parameters.slotCount);
        // The outcome is copied before releaseClient, which hands the client over for deletion
        // once the event loop is back. Freeing the slot here keeps busyCount at zero between
        // cases.
        fetch.onRequestDone([this](int slot, HttpClient *client) {
            done.append(slot);
            outcomes.append(client->outcome());
            fetch.releaseSlot(slot);
            fetch.releaseClient(client);
        });
        // Only the slot number is kept; documentText and the client are read later by the test
        // itself.
        fetch.onDocumentEnded([this](int slot, HttpClient *) { documentEnds.append(slot); });
        // The gauges the search makes of the slots' facts.
        QObject::connect(&fetch, &FetchSlots::requestBegan, &gauges, &SlotGauges::requestBegan);
        QObject::connect(&fetch, &FetchSlots::bodyReceived, &gauges, &SlotGauges::bodyReceived);
    }

    // Starts a request the way the scheduler does.
    HttpClient *start(const QByteArray &record, int level = 0)
    {
        // Level 0 asks for a picture slot, any other level for a page slot; the returned slot
        // number goes straight to startFetch.
        const int slot = fetch.takeFreeSlot(level == 0);
        return fetch.startFetch(fetchRequestOf(decodeLinkRecord(record)), slot, level);
    }

    // CrawlCounters is set only through restore of a whole SearchCounts, so one field is changed
    // by reading all, editing it and restoring.
    void picturesWaiting(int count)
    {
        SearchCounts counts = counters.values();
        counts.picturesWaiting = count;
        counters.restore(counts);
    }
    const SearchCounts &counts() const { return counters.values(); }

    // Declared before fetch on purpose: members are built in declaration order, and fetch is built
    // from state, parameters and system.
    TestContext state;
    CrawlCounters counters;
    SearchParameters parameters;
    SystemSettings system;
    FetchSlots fetch{state, parameters, system};
    // Built before gauges for the same reason: gauges takes it in its initialiser.
    CrawlState gaugeSettings;
    SlotGauges gauges{gaugeSettings};
    // Slot numbers in the order their requests finished; outcomes holds the outcome of each at the
    // same index.
    QList<int> done;
    // Filled by the fixture's document-end callback; a test that replaces that callback leaves it
    // empty.
    QList<int> documentEnds;
    QList<HttpOutcome> outcomes;
};

// responseClassOf reads the Content-Type header and returns the class of a recognised media type,
// else the class it was given. Header names and media types match in any case; parameters and
// blanks are dropped.
TEST(FetchSlotsRules, ResponseClassFromContentType)
{
    struct Case
    {
        QByteArray line;
        int expected;
    };
    // image/jpg counts as image/jpeg, and text/plain and image/tiff give the same class as
    // text/html.
    const Case cases[] = {
        {"Content-Type: image/jpeg", 0},
        {"Content-Type: image/gif", 1},
        {"Content-Type: image/png", 4},
        {"Content-Type: text/html", 2},
        {"Content-Type: image/webp", 5},
        {"Content-Type: image/AVIF; charset=binary", 6},
        {"Content-Type: image/tiff", 2},
        // The media type as HTTP defines it: names and types in any case,
        // parameters and blanks ignored.
        {"Content-Type: image/jpeg; charset=x", 0},
        {"content-type:image/JPEG; charset=binary", 0},
        {"Content-type: image/gif", 1},
        {"CONTENT-TYPE:   Image/Png  ", 4},
        {"Content-Type: image/jpg", 0},
        {"Content-Type: text/plain", 2},
        {"X-Content-Type: image/gif", 7}, // another header: unchanged
    };
    // The fallback 7 matches none of the listed types, so a row expecting 7 proves the header was
    // not recognised at all.
    for (const Case &c : cases)
        EXPECT_EQ(FetchSlots::responseClassOf({"HTTP/1.0 200 OK", c.line}, UrlClass(7)), c.expected)
            << c.line.constData();
    // With no Content-Type header the given class comes back unchanged.
    EXPECT_EQ(FetchSlots::responseClassOf({"HTTP/1.0 200 OK"}, UrlPng), UrlPng);
    // Bytes of no stated kind are a picture where a picture was asked for.
    EXPECT_EQ(FetchSlots::responseClassOf({"HTTP/1.0 200 OK", "Content-Type: application/octet-stream"}, UrlJpeg),
              UrlJpeg);
    // An untyped body keeps a page class, while image/x-png turns a page address into a picture
    // class.
    EXPECT_EQ(FetchSlots::responseClassOf({"HTTP/1.0 200 OK", "Content-Type: application/octet-stream"}, UrlPage),
              UrlPage);
    EXPECT_EQ(FetchSlots::responseClassOf({"HTTP/1.0 200 OK", "Content-Type: image/x-png"}, UrlPage), UrlPng);
}

// responseKindOf decides from the Content-Type alone and leaves Unsure where the type says
// nothing; sniffBody then decides from the first bytes, or gives no answer while too few have
// come.
TEST(FetchSlotsRules, WhatAnAnswerIsComesFromItsTypeElseFromItsFirstBytes)
{
    using Is = ResponseKind::Is;
    struct TypeCase
    {
        QByteArray line;
        Is expected;
    };
    // Only types that name a page or a picture decide; svg, video, zip and pdf are Other, while
    // octet-stream, text/plain and a missing header stay Unsure.
    const TypeCase types[] = {
        {"Content-Type: text/html; charset=utf-8", Is::Page},
        {"Content-Type: application/xhtml+xml", Is::Page},
        {"Content-Type: image/pjpeg", Is::Picture},
        {"Content-Type: application/zip", Is::Other},
        {"Content-Type: video/mp4", Is::Other},
        {"Content-Type: application/pdf", Is::Other},
        {"Content-Type: image/svg+xml", Is::Other},
        // Types servers give whatever they send: the bytes tell.
        {"Content-Type: application/octet-stream", Is::Unsure},
        {"Content-Type: Text/Plain", Is::Unsure},
        {"X-Other: 1", Is::Unsure},
    };
    for (const TypeCase &c : types)
        EXPECT_EQ(responseKindOf({"HTTP/1.1 200 OK", c.line}).is, c.expected) << c.line.constData();
    // mediaType is lower-cased and cut before its parameters: "Video/MP4; x=y" becomes
    // "video/mp4".
    EXPECT_EQ(responseKindOf({"HTTP/1.1 200 OK", "Content-Type: Video/MP4; x=y"}).mediaType, "video/mp4");

    // whole says the bytes are the entire body; expected nullopt means no decision yet; picture is
    // the class written when the bytes are a picture.
    struct SniffCase
    {
        QByteArray bytes;
        bool whole;
        std::optional<Is> expected;
        UrlClass picture;
    };
    // A page is still a page after a byte-order mark and blanks. A short prefix gets no answer
    // until whole is true, and then it counts as Other.
    const SniffCase sniffs[] = {
        {"\xFF\xD8\xFF\xE0", false, Is::Picture, UrlJpeg},
        {"\x89PNG\r\n\x1A\n\0\0\0\x0D", false, Is::Picture, UrlPng},
        {"GIF89a", false, Is::Picture, UrlGif},
        {QByteArray("RIFF\x10\0\0\0WEBPVP8 ", 16), false, Is::Picture, UrlWebp},
        {QByteArray("\0\0\0\x1C"
                    "ftypavif",
                    12),
         false, Is::Picture, UrlAvif},
        {"\xEF\xBB\xBF  \n<!DOCTYPE html><html>", false, Is::Page, UrlPage},
        {"<HTML lang=en><head>", false, Is::Page, UrlPage},
        {"<!-- a comment -->", false, Is::Page, UrlPage},
        {"<?xml version=\"1.0\"?><html xmlns=\"x\">", true, Is::Page, UrlPage},
        {QByteArray("PK\x03\x04\x14\0\0\0\x08\0\0\0\0\0", 14), false, Is::Other, UrlPage},
        {"%PDF-1.4\n", true, Is::Other, UrlPage},
        {"just some words", true, Is::Other, UrlPage},
        {"<htm", false, std::nullopt, UrlPage}, // too few to tell yet
        {"   ", false, std::nullopt, UrlPage},
        {"<htm", true, Is::Other, UrlPage},
    };
    // picture starts as UrlPage each time, so a row expecting UrlPage shows sniffBody left it
    // untouched.
    for (const SniffCase &c : sniffs) {
        UrlClass picture = UrlPage;
        // Hex is printed because most of these bytes are not printable.
        EXPECT_EQ(sniffBody(c.bytes, c.whole, &picture), c.expected) << c.bytes.toHex().constData();
        EXPECT_EQ(picture, c.picture) << c.bytes.toHex().constData();
    }
}

// formatDuration splits seconds into hours, minutes and seconds: 3725 is 1 h 2 min 5 s,
// "01:02:05". Hours grow past two digits, so 360000 s reads "100:00:00".
TEST(CrawlCountersText, DurationAndTimesPanel)
{
    EXPECT_EQ(CrawlCounters::formatDuration(3725), "01:02:05");
    EXPECT_EQ(CrawlCounters::formatDuration(360000), "100:00:00");
    EXPECT_EQ(CrawlCounters::formatDuration(0), "00:00:00");

    CrawlCounters counters;
    // The fifth field is the elapsed seconds, 60 here, shown as "00:01:00". text joins the first
    // four fields as "5:15->10:25".
    counters.restore({5, 15, 10, 25, 60});
    EXPECT_EQ(counters.text(), "5:15->10:25");
    EXPECT_EQ(counters.timesText(), "00:01:00|00:01:40");
    // Rendered pages take as long as their scripts do: only a guess.
    EXPECT_EQ(counters.timesText(true), "00:01:00|about 00:01:40");
    // With the third field at 0 the times panel is empty.
    counters.restore({5, 15, 0, 25, 60});
    EXPECT_EQ(counters.timesText(), "");
}

// Each tickOneSecond adds one elapsed second and emits speedMeasured. A stop request turns the
// timer off on the next tick, but that tick is still counted.
TEST_F(FetchSlotsTest, TickCountsTimeAndSpeedAndStopsAfterAStop)
{
    QSignalSpy speed(&fetch, &FetchSlots::speedMeasured);
    fetch.startTicking();
    fetch.tickOneSecond();
    // No bytes came in the last second, so the speed reads zero.
    EXPECT_EQ(speedText(fetch.bytesLastSecond()), "0 k/s");
    fetch.tickOneSecond();
    EXPECT_EQ(counts().elapsedSeconds, 2);
    EXPECT_TRUE(fetch.ticking());
    EXPECT_EQ(speed.count(), 2);

    // After a stop the tick counts time but leaves the timer off.
    state.stopAsked = true;
    fetch.tickOneSecond();
    EXPECT_FALSE(fetch.ticking());
    EXPECT_EQ(counts().elapsedSeconds, 3);
}

// Slots are numbered from 1, and 0 means none was free. Taking and freeing keep busyCount plus
// freeCount equal to the count given to resetSlots.
TEST_F(FetchSlotsTest, BookkeepingKeepsBusyPlusFreeEqualToN)
{
    fetch.resetSlots(4);
    // Right after a reset, free slots are handed out in rising order.
    EXPECT_EQ(fetch.takeFreeSlot(false), 1);
    EXPECT_EQ(fetch.takeFreeSlot(true), 2);
    EXPECT_EQ(fetch.takeFreeSlot(true), 3);
    EXPECT_EQ(fetch.pagesInFlight(), 1);
    EXPECT_EQ(fetch.picturesInFlight(), 2);
    fetch.releaseSlot(2);
    EXPECT_EQ(fetch.picturesInFlight(), 1);
    EXPECT_EQ(fetch.busyCount(), 2);
    // busySlotAt is counted from 1 and keeps the order slots were taken in; freeing slot 2 leaves
    // 1 and 3.
    EXPECT_EQ(fetch.busySlotAt(1), 1);
    EXPECT_EQ(fetch.busySlotAt(2), 3);
    EXPECT_EQ(fetch.freeCount(), 2);
    fetch.releaseSlot(2); // not busy: nothing changes
    EXPECT_EQ(fetch.picturesInFlight(), 1);
    EXPECT_EQ(fetch.takeFreeSlot(false), 2); // the slot freed last is used next
    EXPECT_EQ(fetch.takeFreeSlot(false), 4);
    // All four are busy, so 0 comes back.
    EXPECT_EQ(fetch.takeFreeSlot(false), 0);
    EXPECT_EQ(fetch.busyCount() + fetch.freeCount(), 4);
    EXPECT_EQ(fetch.pagesInFlight(), 3);
}

// Follows one picture through a real server and checks what the slot, the signals and the gauges
// hold when it ends.
TEST_F(FetchSlotsTest, EventsDriveStatusGaugeAndSlotRecord)
{
    LoopbackHttpServer server;
    server.server().Get("/a.gif", [](const httplib::Request &, httplib::Response &r) {
        // 3000 bytes, a NUL byte and the 10 bytes "after zero" make the 3011-byte body checked
        // below.
        r.set_content(std::string(3000, 'g') + '\0' + "after zero", "image/gif");
    });
    server.start();
    QSignalSpy status(&fetch, &FetchSlots::requestStageChanged);
    QSignalSpy gaugeChanges(&gauges, &SlotGauges::changed);

    // The text after "**" is a second record; the slot keeps it whole as pairReference.
    const QByteArray record = server.url("/a.gif") + "|1|0|0|0|**big.html|2|0|0|0|*#http://127.0.0.1/p.html|";
    HttpClient *client = start(record);
    // beingFetched matches the exact address of a busy slot.
    EXPECT_TRUE(fetch.beingFetched(server.url("/a.gif")));
    EXPECT_FALSE(fetch.beingFetched(server.url("/b.gif")));
    EXPECT_EQ(fetch.slot(1).pairReference, "big.html|2|0|0|0|*#http://127.0.0.1/p.html|");
    EXPECT_EQ(client->request().referrer, "http://127.0.0.1/p.html");
    QPointer<HttpClient> alive(client);
    // Replaces the fixture callback with one that frees nothing, so slot 1 and the client can
    // still be read; both are released by hand at the end.
    fetch.onRequestDone([this](int slot, HttpClient *) { done.append(slot); });
    ASSERT_TRUE(waitFor([&] { return !done.isEmpty(); }));
    ASSERT_TRUE(alive);

    const SlotState &s = fetch.slot(1);
    // Class 1, the class image/gif gets in the Content-Type table.
    EXPECT_EQ(s.responseClass, 1);
    // The server declared 3011 bytes and all of them came.
    EXPECT_EQ(s.contentLength, 3011);
    EXPECT_EQ(s.bytesReceived, 3011);
    // At document end the slot holds the whole body, past its NUL byte too.
    EXPECT_EQ(s.documentText, client->body());
    EXPECT_EQ(s.documentText.size(), 3011);
    EXPECT_TRUE(s.headerText.contains("Content-Type: image/gif"));
    EXPECT_EQ(documentEnds, QList<int>{1});
    // All 3011 bytes came within the same second, since no tick has reset the count.
    EXPECT_EQ(fetch.bytesThisSecond(), 3011);
    // Builds the finished document from slot 1 and its client: class, referrer, pair record and
    // body.
    const FetchedDocument document = DocumentEnd::fetchedDocument(fetch, 1, *client);
    EXPECT_EQ(document.responseClass, 1);
    EXPECT_EQ(document.referrer, "http://127.0.0.1/p.html");
    EXPECT_EQ(document.pairReference, "big.html|2|0|0|0|*#http://127.0.0.1/p.html|");
    EXPECT_EQ(document.body.size(), 3011);
    EXPECT_TRUE(transferComplete(document.transfer, document.body.size()));
    ASSERT_GE(status.count(), 2);
    // Each stage signal carries the slot and the stage; the first two are connecting, then
    // downloading.
    EXPECT_EQ(requestStageText(status.at(0).at(0).toInt(), status.at(0).at(1).toInt()), "Thread1 connecting.. ");
    EXPECT_EQ(requestStageText(status.at(1).at(0).toInt(), status.at(1).at(1).toInt()), "Thread1 downloading.. ");
    // The second argument of the last change is the gauge state: blue at 100 once the declared
    // length was reached.
    const SlotGaugeState last = gaugeChanges.last().at(1).value<SlotGaugeState>();
    EXPECT_EQ(last.colour, SlotGaugeState::Blue);
    EXPECT_EQ(last.progress, 100);
    fetch.releaseSlot(1);
    fetch.releaseClient(client);
    EXPECT_EQ(fetch.busyCount(), 0);
    EXPECT_TRUE(fetch.activeClients().isEmpty());
    // Only now does the deferred deletion run, so the QPointer goes null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

// Clients released in one turn of the event loop go together once it is
// back, never in the release itself; slots destroyed with some still to go
// delete them before the multi handle they were attached to.
TEST_F(FetchSlotsTest, ReleasedClientsGoTogetherOnceTheEventLoopIsBack)
{
    const QPointer<HttpClient> first = start(pictureRecord("http://127.0.0.1:9/a.gif"));
    const QPointer<HttpClient> second = start(pictureRecord("http://127.0.0.1:9/b.gif"));
    ASSERT_TRUE(first && second);
    // releaseClient only queues the deletion, so both clients still live on the next check.
    fetch.releaseClient(first);
    fetch.releaseClient(second);
    EXPECT_TRUE(first && second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());

    QPointer<HttpClient> pending;
    {
        // A FetchSlots of its own, destroyed at the end of the block with a released client not
        // yet deleted.
        FetchSlots closing{state, parameters, system};
        closing.resetSlots(parameters.slotCount);
        pending = closing.startFetch(fetchRequestOf(decodeLinkRecord(pictureRecord("http://127.0.0.1:9/c.gif"))),
                                    closing.takeFreeSlot(false), 0);
        ASSERT_TRUE(pending);
        closing.releaseClient(pending);
    }
    // The client is gone once the block ends, with no turn of the event loop in between.
    EXPECT_TRUE(pending.isNull());
}

// A start made with the fourth argument false still reads the whole body into the slot, but no
// document end is reported.
TEST_F(FetchSlotsTest, StartAddressIsNeverTakenInAsADocument)
{
    RawResponseServer raw("HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 200\r\n\r\n"
                          + std::string(200, 'j'));
    const int slot = fetch.takeFreeSlot(false);
    // Level 1 and a page slot, so the request is not counted as a picture.
    fetch.startFetch(fetchRequestOf(decodeLinkRecord(raw.url("/start.jpg"))), slot, 1, false);
    ASSERT_TRUE(waitFor([&] { return !done.isEmpty(); }));
    EXPECT_TRUE(documentEnds.isEmpty());
    EXPECT_EQ(fetch.slot(slot).documentText.size(), 200);
}

// With a stop already asked, the request still runs to its end but changes nothing the run sees.
TEST_F(FetchSlotsTest, LateEventsAfterStopChangeNothing)
{
    RawResponseServer raw("HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 5000\r\n\r\n"
                          + std::string(5000, 'j'));
    // 5000 bytes is below 100 KB (102400 bytes), so without the stop this picture would be
    // refused.
    parameters.minPictureSize = 100; // the gate would refuse it
    picturesWaiting(4);
    state.stopAsked = true;
    QSignalSpy status(&fetch, &FetchSlots::requestStageChanged);
    start(pictureRecord(raw.url("/late.jpg")));
    ASSERT_TRUE(waitFor([&] { return !done.isEmpty(); }));
    EXPECT_EQ(status.count(), 0);
    EXPECT_EQ(counts().picturesWaiting, 4);
    EXPECT_TRUE(fetch.slot(1).documentText.isEmpty());
    EXPECT_EQ(fetch.bytesThisSecond(), 0);
}

// With no declared length the gauge cannot tell the share received, so it ends at 90, not 100.
TEST_F(FetchSlotsTest, GaugeShowsNinetyWithoutDeclaredLength)
{
    RawResponseServer raw("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html>no length</html>");
    QSignalSpy gaugeChanges(&gauges, &SlotGauges::changed);
    // An empty referrer after '#' and level 2; the slot keeps that level.
    start(raw.url("/p.html") + "|2|0|0|0|*#|", 2);
    ASSERT_TRUE(waitFor([&] { return !done.isEmpty(); }));
    EXPECT_EQ(gaugeChanges.last().at(1).value<SlotGaugeState>().progress, 90);
    EXPECT_EQ(fetch.slot(1).level, 2);
    EXPECT_EQ(fetch.slot(1).documentText, "<html>no length</html>");
}

// Each case is one picture: mode 1 is a thumbnail run, size is the minimum in KB, then the maximum
// and the Content-Length line. A refused picture is aborted, gets no document end and lowers the
// waiting pictures by one.
TEST_F(FetchSlotsTest, SizeGate)
{
    struct Case
    {
        int mode;
        int size;
        int maxPictureSize;
        std::string lengthHeader;
        bool refused;
    };
    // Limits are in KB of 1024 bytes and inclusive: 2 KB is 2048, so 2047 is refused; 1 KB is
    // 1024, so 1025 is refused; 10240 passes the 10 KB thumbnail cap.
    const Case cases[] = {
        {0, 0, 300, "", false}, // no length: 0 is not below 0
        {0, 1, 300, "", true}, // no length: 0 is below 1 KB
        {1, 1, 300, "", false}, // thumbnails: no minimum
        {1, 1, 300, "Content-Length: 10241\r\n", true}, // thumbnails: above their 10 KB
        {1, 1, 300, "Content-Length: 10240\r\n", false},
        {0, 2, 300, "Content-Length: 2047\r\n", true}, // below the minimum
        {0, 0, 1, "Content-Length: 1025\r\n", true}, // above the maximum
    };
    for (const Case &c : cases) {
        // substr(16) skips "Content-Length: " and stoul stops at the "\r"; with no header 900
        // bytes are sent.
        const size_t bodySize = c.lengthHeader.empty() ? 900 : std::stoul(c.lengthHeader.substr(16));
        RawResponseServer raw("HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n" + c.lengthHeader + "\r\n"
                              + std::string(bodySize, 'p'));
        state.thumbnails = c.mode == 1;
        parameters.minPictureSize = c.size;
        parameters.maxPictureSize = c.maxPictureSize;
        parameters.maxThumbnailSize = 10;
        // Reset to 3 in every case, so a refusal shows as 2.
        picturesWaiting(3);
        done.clear();
        documentEnds.clear();
        outcomes.clear();
        start(pictureRecord(raw.url("/x.jpg")));
        ASSERT_TRUE(waitFor([&] { return !done.isEmpty(); })) << c.lengthHeader;
        EXPECT_EQ(outcomes.first().aborted, c.refused) << c.mode << " " << c.lengthHeader;
        EXPECT_EQ(documentEnds.isEmpty(), c.refused) << c.mode << " " << c.lengthHeader;
        EXPECT_EQ(counts().picturesWaiting, c.refused ? 2 : 3);
        // The fixture callback freed the slot, so none stays busy whatever the case.
        EXPECT_EQ(fetch.busyCount(), 0);
    }
}

TEST_F(FetchSlotsTest, PictureGrowingPastItsMaximumIsRefused)
{
    // No declared length, so the gate lets it in; the body itself is cut
    // off, also one that never ends, and the reason says how much came
    // (before, such a picture read "refused by the size limits (0 bytes)").
    RawResponseServer raw("HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\n" + std::string(400 * 1024, 'p'),
                          RawResponseServer::Ending::StaySilent);
    // 100 KB is 102400 bytes; the body is 400 KB, and the server never closes, so only the cut can
    // end it.
    parameters.maxPictureSize = 100;
    picturesWaiting(1);
    QSignalSpy failed(&fetch, &FetchSlots::addressFailed);
    start(pictureRecord(raw.url("/huge.jpg")));
    ASSERT_TRUE(waitFor([&] { return !done.isEmpty(); }));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed[0][1].toString(),
              QStringLiteral("refused by the size limits: larger than the 100 KB limit (more than 102400 bytes)"));
    EXPECT_TRUE(outcomes.first().aborted);
    EXPECT_TRUE(documentEnds.isEmpty());
    EXPECT_EQ(counts().picturesWaiting, 0);
}

// timeout 2: each tick lowers timeoutLeft, and a slot at 0 is given up. Only one slot is given up
// per tick, and slots after it keep their count for that tick.
TEST_F(FetchSlotsTest, SilentSlotsAreGivenUpOnePerTick)
{
    RawResponseServer silent("", RawResponseServer::Ending::StaySilent);
    parameters.timeout = 2;
    picturesWaiting(5);
    start(pictureRecord(silent.url("/1.jpg")));
    start(pictureRecord(silent.url("/2.jpg")));
    // Both must be connected first, so their counts start together.
    ASSERT_TRUE(waitFor([&] { return silent.connections() == 2; }));

    fetch.tickOneSecond(); // both at 1
    QCoreApplication::processEvents(); // a give-up would be delivered here
    EXPECT_TRUE(done.isEmpty());
    EXPECT_EQ(counts().picturesFailed, 0);
    // Both slots started at 2, so one tick leaves 1.
    EXPECT_EQ(fetch.slot(1).timeoutLeft, 1);
    fetch.tickOneSecond(); // slot 1 reaches 0 and is given up; slot 2 is not counted
    ASSERT_TRUE(waitFor([&] { return done.size() == 1; }));
    EXPECT_EQ(done.first(), 1);
    EXPECT_EQ(counts().picturesFailed, 1);
    EXPECT_EQ(fetch.slot(2).timeoutLeft, 1);
    fetch.tickOneSecond(); // now slot 2
    ASSERT_TRUE(waitFor([&] { return done.size() == 2; }));
    EXPECT_EQ(done.last(), 2);
    EXPECT_EQ(counts().picturesFailed, 2);
    EXPECT_EQ(counts().picturesWaiting, 3);
    EXPECT_TRUE(documentEnds.isEmpty());
}

// Silence on a try before the last ends as a timeout, CURLE_OPERATION_TIMEDOUT, not aborted and
// not failed. On the last try it is aborted and the address fails.
TEST_F(FetchSlotsTest, SilenceBeforeTheLastTryEndsAsATimeOutToBeTriedAgain)
{
    // Before, silence failed the address at its first try, while a refused
    // connection was tried again.
    RawResponseServer silent("", RawResponseServer::Ending::StaySilent);
    parameters.timeout = 1;
    picturesWaiting(2);
    QSignalSpy failed(&fetch, &FetchSlots::addressFailed);
    struct Case
    {
        int tries;
        bool fails;
    };
    // 0 tries leaves tries to come; kTriesBeforeFailing - 1 makes this the last try.
    const Case cases[] = {{0, false}, {kTriesBeforeFailing - 1, true}};
    for (const Case &c : cases) {
        const int slot = fetch.takeFreeSlot(true);
        fetch.startFetch(fetchRequestOf(decodeLinkRecord(pictureRecord(silent.url("/1.jpg")))), slot, 0, true, 7);
        // The try count is set after the start and is read when the slot is given up.
        fetch.setTries(slot, c.tries);
        const int asked = done.size();
        // Every case opens one more connection to the same silent server, so the count grows with
        // done.
        ASSERT_TRUE(waitFor([&] { return silent.connections() == asked + 1; }));
        // With timeout 1 a single tick is enough to give the slot up.
        fetch.tickOneSecond();
        ASSERT_TRUE(waitFor([&] { return done.size() == asked + 1; }));
        EXPECT_EQ(outcomes.last().aborted, c.fails) << c.tries;
        EXPECT_EQ(outcomes.last().result, c.fails ? CURLE_ABORTED_BY_CALLBACK : CURLE_OPERATION_TIMEDOUT) << c.tries;
        EXPECT_EQ(failed.count(), c.fails ? 1 : 0) << c.tries;
        EXPECT_EQ(counts().picturesFailed, c.fails ? 1 : 0) << c.tries;
        EXPECT_TRUE(documentEnds.isEmpty());
    }
}

// Two Content-Length headers that differ, written in different case, leave no trusted body end:
// the request is aborted with a reason and counted as a failed picture.
TEST_F(FetchSlotsTest, FailedRequestsLeaveTheWaitingCountOfTheirKind)
{
    // Two lengths: no end of the body can be trusted.
    RawResponseServer twoLengths("HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 900\r\n"
                                 "content-length: 9000\r\n\r\n"
                                 + std::string(900, 'p'));
    picturesWaiting(2);
    QSignalSpy failed(&fetch, &FetchSlots::addressFailed);
    start(pictureRecord(twoLengths.url("/x.jpg")));
    ASSERT_TRUE(waitFor([&] { return done.size() == 1; }));
    ASSERT_EQ(failed.count(), 1);
    // addressFailed carries the address first and the reason text second.
    EXPECT_EQ(failed[0][0].toByteArray(), twoLengths.url("/x.jpg"));
    EXPECT_EQ(failed[0][1].toString(), QStringLiteral("the response declared two lengths"));
    EXPECT_TRUE(outcomes.first().aborted);
    EXPECT_TRUE(documentEnds.isEmpty());
    EXPECT_EQ(counts().picturesWaiting, 1);
    EXPECT_EQ(counts().picturesFailed, 1);

    // A silent page leaves the pages, not the pictures.
    RawResponseServer silent("", RawResponseServer::Ending::StaySilent);
    parameters.timeout = 1;
    // The fields restore reads: the fifth is elapsed seconds, 0 here.
    counters.restore({3, 1, 0, 1, 0});
    start(silent.url("/p.html") + "|2|0|0|0|*#http://127.0.0.1/|", 2);
    ASSERT_TRUE(waitFor([&] { return silent.connections() == 1; }));
    fetch.tickOneSecond();
    ASSERT_TRUE(waitFor([&] { return done.size() == 2; }));
    // The first field drops from 3 to 2, the fourth grows from 1 to 2, and the one tick makes the
    // fifth 1.
    EXPECT_EQ(counts(), (SearchCounts{2, 1, 0, 2, 1})); // a failed page counts as failed
    ASSERT_EQ(failed.count(), 2);
    // The reason gives the time-out in seconds.
    EXPECT_EQ(failed[1][1].toString(), QStringLiteral("no answer within 1 s"));
}

// setHeldPageBytes caps the page body bytes kept across all slots together, not per slot.
TEST_F(FetchSlotsTest, PagesInFlightTogetherHoldNoMoreThanTheirShare)
{
    // Before, eight huge or endless pages held up to 32 MB each, twice.
    const std::string body(200 * 1024, 'h');
    RawResponseServer a("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html>" + body,
                        RawResponseServer::Ending::StaySilent);
    RawResponseServer b("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html>" + body,
                        RawResponseServer::Ending::StaySilent);
    fetch.setHeldPageBytes(256 * 1024);
    HttpClient *first = start(a.url("/a.html") + "|2|0|0|0|*#|", 2);
    HttpClient *second = start(b.url("/b.html") + "|2|0|0|0|*#|", 2);
    // Each server sends the body plus the 6 bytes of "<html>": 204806 bytes, 409612 for both, well
    // above the 262144 allowed.
    const qint64 sent = qint64(body.size()) + 6;
    // bytesReceived counts every byte read, also those not kept.
    ASSERT_TRUE(waitFor([&] { return fetch.slot(1).bytesReceived == sent && fetch.slot(2).bytesReceived == sent; }));
    // Kept bytes add up to the cap exactly, and at least one body is marked cut.
    EXPECT_EQ(first->body().size() + second->body().size(), 256 * 1024);
    EXPECT_TRUE(first->outcome().bodyCut || second->outcome().bodyCut);
    // Both servers stay silent, so only abortAll ends the requests.
    fetch.abortAll();
    ASSERT_TRUE(waitFor([&] { return done.size() == 2; }));
}

// A finished slot keeps its last class until a new answer sets it.
TEST_F(FetchSlotsTest, ARequestWithoutAnyHeaderIsClassedByItsAddress)
{
    // Slot 1 first receives a GIF ...
    RawResponseServer gif("HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\n\r\n" + std::string(200, 'g'));
    // Slot 1 is the only one used, and it is freed by the callback.
    start(pictureRecord(gif.url("/a.gif")));
    ASSERT_TRUE(waitFor([&] { return done.size() == 1; }));
    ASSERT_EQ(fetch.slot(1).responseClass, 1);
    // ... then a page address on it meets a closed port: the body is no GIF.
    RawResponseServer closed("", RawResponseServer::Ending::Reset);
    const QByteArray page = closed.url("/p.html");
    // The freed slot is handed out again first, so this page lands on slot 1 and gets no header at
    // all.
    start(page + "|2|0|0|0|*#http://127.0.0.1/|", 2);
    ASSERT_TRUE(waitFor([&] { return done.size() == 2; }));
    // With no header the class comes from the page address, 2.
    EXPECT_EQ(fetch.slot(1).responseClass, 2);
}

// timeout 0: the count still falls each tick, to -3 after three, but no slot is given up.
TEST_F(FetchSlotsTest, ZeroTimeoutNeverGivesUp)
{
    RawResponseServer silent("", RawResponseServer::Ending::StaySilent);
    parameters.timeout = 0;
    start(pictureRecord(silent.url("/1.jpg")));
    ASSERT_TRUE(waitFor([&] { return silent.connections() == 1; }));
    for (int i = 0; i < 3; ++i)
        fetch.tickOneSecond();
    QCoreApplication::processEvents(); // a give-up would be delivered here
    EXPECT_TRUE(done.isEmpty());
    EXPECT_EQ(counts().picturesFailed, 0);
    EXPECT_EQ(fetch.slot(1).timeoutLeft, -3);
    // Only abortAll ends this silent request.
    fetch.abortAll();
    ASSERT_TRUE(waitFor([&] { return done.size() == 1; }));
}

// The server promised 50000 bytes and closes after about 20006; the partial page still reaches its
// document end.
TEST_F(FetchSlotsTest, ResetMidBodyStillEndsTheDocument)
{
    RawResponseServer raw("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: 50000\r\n\r\n<html>"
                              + std::string(20000, 'h'),
                          RawResponseServer::Ending::Reset);
    start(raw.url("/cut.html") + "|2|0|0|0|*#|", 1);
    ASSERT_TRUE(waitFor([&] { return !done.isEmpty(); }));
    EXPECT_EQ(documentEnds, QList<int>{1});
    // wholeBody is false because fewer bytes came than declared; declaredLength keeps the promise.
    EXPECT_FALSE(outcomes.first().wholeBody());
    EXPECT_EQ(outcomes.first().declaredLength, 50000);
    EXPECT_TRUE(fetch.slot(1).documentText.startsWith("<html>"));
}

// Each case opens a fresh trickling server and feeds it a set number of bytes before every tick,
// then counts the ticks until the request ends or the limit is reached.
TEST_F(FetchSlotsTest, ABodyEndsAtTheBoundItPassedAndTheReasonNamesIt)
{
    // Before, a page that sent a little every second held its slot for ten
    // time-outs (50 minutes at 300 s) and its reason then read "the
    // transfer was aborted". Now a body slower than the least rate over a
    // span of the time-out ends at the end of that span, one that stops
    // ends after the time-out, and one fast enough runs on.
    parameters.timeout = 2;
    struct Case
    {
        std::size_t bytesPerSecond;
        int ticks; // seconds until it ends, or that it runs unharmed
        const char *reason; // null: still running
    };
    // 3 and 0 bytes a second fall below 1024 bytes a second and end after the 2 s time-out; 1100
    // stays above and is still running after 7 ticks.
    const Case cases[] = {
        {3, 2, "slower than 1024 bytes/s for 2 s"},
        {0, 2, "no data for 2 s"},
        {1100, 7, nullptr},
    };
    for (const Case &c : cases) {
        TricklingServer trickle("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html>");
        QSignalSpy failed(&fetch, &FetchSlots::addressFailed);
        QSignalSpy requestFailed(&fetch, &FetchSlots::requestFailed);
        const QByteArray address = trickle.url("/slow.html");
        const int asked = done.size();
        start(address + "|2|0|0|0|*#|", 2);
        // Waits for the first bytes, the "<html>", so ticks only start once the body flows.
        ASSERT_TRUE(waitFor([&] { return trickle.answering() && fetch.slot(1).bytesReceived > 0; }));
        int ticks = 0;
        // Stops early once the request has ended, so ticks counts the seconds it lasted.
        for (; ticks < c.ticks && done.size() == asked; ++ticks) {
            if (c.bytesPerSecond > 0) {
                // Each second's bytes must arrive before the tick, or the tick would see a silent
                // second.
                const qint64 before = fetch.slot(1).bytesReceived;
                trickle.send(std::string(c.bytesPerSecond, 'p'));
                ASSERT_TRUE(waitFor([&] { return fetch.slot(1).bytesReceived > before; })) << ticks;
            }
            // The second is the test's: the run's own timer stays off.
            fetch.tickOneSecond();
            fetch.stopTicking();
            QCoreApplication::processEvents(); // a give-up is delivered here
        }
        if (!c.reason) {
            EXPECT_EQ(done.size(), asked) << c.bytesPerSecond;
            EXPECT_EQ(failed.count(), 0) << c.bytesPerSecond;
            // The fast case never ends by itself, so it is aborted before the next case.
            fetch.abortAll();
            ASSERT_TRUE(waitFor([&] { return done.size() == asked + 1; }));
        } else {
            ASSERT_TRUE(waitFor([&] { return done.size() == asked + 1; })) << c.bytesPerSecond;
            EXPECT_EQ(ticks, c.ticks) << c.bytesPerSecond;
            EXPECT_TRUE(outcomes.last().aborted);
            ASSERT_EQ(failed.count(), 1) << c.bytesPerSecond;
            EXPECT_EQ(failed[0][0].toByteArray(), address);
            EXPECT_EQ(failed[0][1].toString(), QString::fromLatin1(c.reason));
            // The row the scheduler writes says the same.
            EXPECT_EQ(fetch.slot(1).endReason, QString::fromLatin1(c.reason));
            // requestFailed also fires once, with the address failure.
            EXPECT_EQ(requestFailed.count(), 1);
        }
    }
    EXPECT_TRUE(documentEnds.isEmpty());
}

// A page with no length whose server never closes is cut once it passes kPageBodyLimit and ends
// normally: CURLE_OK, body marked cut, no failure text and a document end.
TEST_F(FetchSlotsTest, APageWithoutLengthIsCutAtThePageBoundAndTakenAsItCame)
{
    // Before, a page without a length that never ended was read for as long
    // as its server sent, and never reached its document end.
    const std::string links = "<html><a href=\"next.html\">next</a>";
    // 64 KB of blanks past the limit make sure the cut is reached.
    RawResponseServer endless("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + links
                                  + std::string(std::size_t(FetchSlots::kPageBodyLimit) + 64 * 1024, ' '),
                              RawResponseServer::Ending::StaySilent);
    QSignalSpy failed(&fetch, &FetchSlots::addressFailed);
    start(endless.url("/endless.html") + "|2|0|0|0|*#|", 2);
    // A longer wait of 20000 ms, since more than kPageBodyLimit bytes must pass.
    ASSERT_TRUE(waitFor([&] { return !done.isEmpty(); }, 20000));
    EXPECT_EQ(documentEnds, QList<int>{1});
    const HttpOutcome &outcome = outcomes.first();
    EXPECT_EQ(outcome.result, CURLE_OK);
    EXPECT_TRUE(outcome.bodyCut);
    EXPECT_TRUE(outcome.failureText().isEmpty()) << qPrintable(outcome.failureText());
    // bytesReceived counts what came past the limit, while documentText keeps the start of the
    // page with its link.
    EXPECT_GT(outcome.bytesReceived, FetchSlots::kPageBodyLimit);
    EXPECT_TRUE(fetch.slot(1).documentText.startsWith(QByteArray::fromStdString(links)));
    EXPECT_EQ(failed.count(), 0);
}

// After each failing request, three rounds of kMaxSlots good pages must all succeed with status
// 200 on the same slots.
TEST_F(FetchSlotsTest, AFailedRequestLeavesTheSlotsAfterItUnharmed)
{
    // Before, each handle of a failed transfer failed every later request
    // it was given, without a byte sent: a crawl lost most of its pages.
    LoopbackHttpServer healthy;
    // Any /p<number>.html gives the same small page, so each round can ask for new addresses.
    healthy.server().Get(R"(/p(\d+)\.html)", [](const httplib::Request &, httplib::Response &r) {
        r.set_content("<html>fine</html>", "text/html");
    });
    // Two redirects to schemes other than http; the first request reaches this server, so they are
    // counted in served.
    healthy.server().Get("/to-file.html",
                         [](const httplib::Request &, httplib::Response &r) { r.set_redirect("file:///etc/passwd"); });
    healthy.server().Get("/to-ftp.html",
                         [](const httplib::Request &, httplib::Response &r) { r.set_redirect("ftp://127.0.0.1/x"); });
    healthy.start();
    parameters.slotCount = FetchSlots::kMaxSlots;
    fetch.resetSlots(parameters.slotCount);
    const auto page = [](const QByteArray &url) { return url + "|2|0|0|0|*#|"; };

    int asked = 0;
    int served = 0;
    for (const QByteArray &failing :
         {unresolvableAddress("/p.html"), healthy.url("/to-file.html"), healthy.url("/to-ftp.html")}) {
        start(page(failing), 2);
        ++asked;
        ASSERT_TRUE(waitFor([&] { return done.size() == qsizetype(asked); })) << failing.constData();
        EXPECT_NE(outcomes.last().result, CURLE_OK) << failing.constData();
        served += failing.startsWith(healthy.url("/")) ? 1 : 0;
        // Eight at once, three times over, on the handles given back.
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < FetchSlots::kMaxSlots; ++i)
                start(page(healthy.url("/p" + std::to_string(served + i) + ".html")), 2);
            asked += FetchSlots::kMaxSlots;
            served += FetchSlots::kMaxSlots;
            ASSERT_TRUE(waitFor([&] { return done.size() == qsizetype(asked); })) << failing.constData();
            for (qsizetype i = outcomes.size() - FetchSlots::kMaxSlots; i < outcomes.size(); ++i) {
                EXPECT_EQ(outcomes[i].result, CURLE_OK)
                    << failing.constData() << ": " << qPrintable(outcomes[i].failureText());
                EXPECT_EQ(outcomes[i].httpStatus, 200) << failing.constData();
            }
        }
    }
    // The server saw each request that reached it.
    EXPECT_EQ(healthy.seenAtLeast(std::size_t(served)).size(), std::size_t(served));
}

// With login on, the Authorization header goes only to the host of the start address, not to other
// hosts.
TEST_F(FetchSlotsTest, ServerCredentialsGoOnlyToTheStartHost)
{
    LoopbackHttpServer startHost;
    LoopbackHttpServer otherHost;
    for (LoopbackHttpServer *s : {&startHost, &otherHost}) {
        s->server().Get("/p.html",
                        [](const httplib::Request &, httplib::Response &r) { r.set_content("x", "text/html"); });
        s->start();
    }
    otherHost.server().Get("/to-start", [&](const httplib::Request &, httplib::Response &r) {
        r.set_redirect(startHost.url("/p.html").toStdString());
    });
    parameters.loginEnabled = true;
    parameters.loginUser = "anna";
    parameters.loginPassword = "s3cret";
    // Only requests to this host carry the login.
    fetch.setStartAddress(startHost.url("/"));

    start(startHost.url("/p.html") + "|2|0|0|0|*#|", 1);
    start(otherHost.url("/p.html") + "|2|0|0|0|*#|", 2);
    ASSERT_TRUE(waitFor([&] { return done.size() == 2; }));

    const auto toStart = startHost.seenAtLeast(1);
    ASSERT_EQ(toStart.size(), 1u);
    EXPECT_EQ(toStart[0].headers.count("Authorization"), 1u);
    // The Basic value built from loginUser and loginPassword.
    EXPECT_EQ(toStart[0].headers.at("Authorization"), "Basic YW5uYTpzM2NyZXQ=");
    const auto toOther = otherHost.seenAtLeast(1);
    ASSERT_EQ(toOther.size(), 1u);
    EXPECT_EQ(toOther[0].headers.count("Authorization"), 0u);
}

// Requests go through a local tinyproxy with its user and password; the server sees a Via header
// and no credentials.
TEST_F(FetchSlotsTest, RequestsGoThroughTheProxyWithItsCredentials)
{
    Sandbox sandbox;
    TinyproxyFixture proxy(sandbox.path(), "proxyuser", "proxypass");
    ASSERT_TRUE(proxy.available()) << proxy.error(); // the Makefile installs it: not a reason to skip
    LoopbackHttpServer server;
    server.server().Get("/p.html",
                        [](const httplib::Request &, httplib::Response &r) { r.set_content("through", "text/html"); });
    server.start();

    parameters.proxyEnabled = true;
    parameters.proxyAddress = "127.0.0.1";
    // The port is kept as text in the settings.
    parameters.proxyPort = QString::number(proxy.port());
    parameters.proxyUser = "proxyuser";
    parameters.proxyPassword = "proxypass";
    start(server.url("/p.html") + "|2|0|0|0|*#|", 1);
    ASSERT_TRUE(waitFor([&] { return done.size() == 1; }, 10000));
    EXPECT_EQ(outcomes.last().httpStatus, 200);
    EXPECT_EQ(fetch.slot(1).documentText, "through");
    auto seen = server.seenAtLeast(1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].headers.count("Via"), 1u); // came through tinyproxy
    EXPECT_EQ(seen[0].headers.count("Authorization"), 0u); // the server sees no credentials
    EXPECT_EQ(seen[0].headers.count("Proxy-Authorization"), 0u);

    // A wrong password: the proxy refuses (tinyproxy answers 401), an
    // ordinary response that never reaches the server.
    parameters.proxyPassword = "wrong";
    start(server.url("/p.html") + "|2|0|0|0|*#|", 1);
    ASSERT_TRUE(waitFor([&] { return done.size() == 2; }, 10000));
    // 401 or 407 is accepted.
    EXPECT_TRUE(outcomes.last().httpStatus == 401 || outcomes.last().httpStatus == 407) << outcomes.last().httpStatus;
    EXPECT_EQ(outcomes.last().result, CURLE_OK);
    // The refused request never reached the server, which still saw only the first.
    EXPECT_EQ(server.seen().size(), 1u);
}

} // namespace

namespace {
// Counts the bytes written to it and always returns true, so it never stops a transfer.
struct KeepingSink : BodySink
{
    qint64 kept = 0;
    bool write(const char *, qint64 size) override
    {
        kept += size;
        return true;
    }
};
} // namespace

// A picture of declared size below kStreamedPictureBytes, or not a picture on either side, stays
// in memory. A picture at that size, or of unknown length, is written to a sink from the factory,
// and then the body in memory is empty.
TEST_F(FetchSlotsTest, APictureGoesToItsSinkUnlessItDeclaredItselfSmall)
{
    const std::string small(1000, 's');
    // Exactly kStreamedPictureBytes: that size already goes to a sink.
    const std::string large(std::size_t(FetchSlots::kStreamedPictureBytes), 'l');
    struct Case
    {
        const char *name;
        std::string response;
        QByteArray record;
        bool sunk;
    };
    const Case cases[] = {
        {"a small picture", "Content-Type: image/jpeg\r\nContent-Length: 1000\r\n\r\n" + small, "/s.jpg", false},
        {"a large picture",
         "Content-Type: image/jpeg\r\nContent-Length: " + std::to_string(large.size()) + "\r\n\r\n" + large, "/l.jpg",
         true},
        {"a picture of unknown length", "Content-Type: image/jpeg\r\n\r\n" + small, "/u.jpg", true},
        {"a picture address answered by a page", "Content-Type: text/html\r\n\r\n<html>" + small, "/p.jpg", false},
        {"a page address answered by a picture", "Content-Type: image/jpeg\r\n\r\n" + small, "/a.html", false},
    };
    int sinksOpened = 0;
    // The factory is called once for each picture that is streamed; the count shows how many sinks
    // were opened.
    fetch.setPictureBodySinks([&sinksOpened] {
        ++sinksOpened;
        return std::make_unique<KeepingSink>();
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawResponseServer raw("HTTP/1.0 200 OK\r\n" + c.response);
        // The body is what follows the blank line: the length of the response minus the offset of
        // "\r\n\r\n" and its 4 bytes.
        const qint64 bodySize = qint64(c.response.size() - c.response.find("\r\n\r\n") - 4);
        sinksOpened = 0;
        done.clear();
        std::optional<qint64> inSink;
        qint64 inMemory = -1;
        // Replaces the fixture's document-end callback, so documentEnds is not filled here; it
        // reads the sink's count if there is one and the size kept in memory.
        fetch.onDocumentEnded([&](int, HttpClient *client) {
            if (const auto *sink = dynamic_cast<const KeepingSink *>(client->bodySink()))
                inSink = sink->kept;
            inMemory = client->body().size();
        });
        // A .html address is started as a page at level 2, any other as a picture at level 0.
        const bool page = QByteArray(c.record).endsWith(".html");
        const QByteArray url = raw.url(c.record.toStdString());
        start(page ? url + "|2|0|0|0|*#|" : pictureRecord(url), page ? 2 : 0);
        ASSERT_TRUE(waitFor([&] { return !done.isEmpty(); }));
        EXPECT_EQ(sinksOpened, c.sunk ? 1 : 0);
        EXPECT_EQ(inSink.has_value(), c.sunk);
        // Whichever place held the body must hold all of it.
        EXPECT_EQ(inSink.value_or(inMemory), bodySize);
        EXPECT_EQ(inMemory, c.sunk ? 0 : bodySize);
    }
}
