/*
 * Tests for how a running crawl search ends, driven through the CrawlSteps fixture. Each test
 * builds a fresh fixture, begins a run, arranges requests, store contents and run state, then
 * calls stopSearch or finishSearch and checks the results. Stopping puts unfinished requests back
 * into the store's waiting tables and drops their HTTP clients, so continueRun can fetch them
 * again. Finishing writes the parameter record and sets the history node's icon and the command
 * states. A failing or closed store only produces a warning, and the run still ends.
 */
#include "crawlsteps.h"

#include "html/linkrecord.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>

#include <algorithm>

namespace {

// Builds a picture whose original name and picture name both come from the given bytes, under a
// fixed local directory. It is used only to put a chosen number of pictures in the store.
PictureRecord pictureNamed(const QByteArray &name)
{
    PictureRecord picture;
    picture.originalName = name;
    picture.webDirectory = "http://127.0.0.1/";
    picture.pictureName = QString::fromUtf8(name);
    return picture;
}

// The command states shared by every ended run. Continue and big-pictures depend on the case, so
// each test checks them itself.
void expectIdleCommands(const CommandStates &states)
{
    EXPECT_TRUE(states.runEnabled);
    EXPECT_TRUE(states.basketAcceptsDrops);
    EXPECT_FALSE(states.stopEnabled);
    EXPECT_TRUE(states.optionsEnabled);
    EXPECT_TRUE(states.displayInformationEnabled);
}

} // namespace

TEST(SearchFinish, StopPutsEveryRunningRequestBackAndContinueFetchesThemAgain)
{
    CrawlSteps steps;
    steps.parameters.slotCount = 4;
    steps.beginRunning();
    // These five values are checked again after the stop, because requests that are put back still
    // count as waiting.
    const SearchCounts counts{1, 3, 2, 1, 7};
    steps.counters.restore(counts);
    steps.startRequest("/q.html", 2);
    steps.startRequest("/p1.jpg", 0);
    steps.startRequest("/setup.exe", 0); // refused class: never put back
    steps.startRequest("/p0.png", 0);
    // QPointer lets the test see each client become null once it is deleted, where a raw pointer
    // would dangle.
    QList<QPointer<HttpClient>> clients;
    for (HttpClient *client : steps.fetch.activeClients())
        clients.append(client);
    // The stop must catch all four requests actually held by the local site, so the test waits up
    // to 15 s for that.
    ASSERT_TRUE(waitFor([&] { return steps.site.held() == 4; }, 15000));
    steps.fetch.startTicking();

    steps.finish.stopSearch();

    // Only the page request becomes a waiting page; the two pictures go to the picture table and
    // the refused class goes nowhere.
    const QList<WaitingPage> pages = steps.store.tables().pages;
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].url, steps.site.url("/q.html"));
    EXPECT_EQ(pages[0].level, 2);
    // The put-back record is decoded, to show it keeps the address, the referrer and the kind
    // rather than only the URL.
    const FoundLink putBack = decodeLinkRecord(pages[0].linkRecord);
    EXPECT_EQ(putBack.url, steps.site.url("/q.html"));
    EXPECT_EQ(putBack.pageUrl, steps.site.url("/")); // the request's referrer
    EXPECT_EQ(putBack.kind, 2);
    // Sorted because the test does not fix the order in which pictures are put back.
    QList<QByteArray> pictures = steps.waitingPictureUrls();
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(pictures, steps.urls({"/p0.png", "/p1.jpg"}));
    for (const WaitingPicture &row : steps.store.tables().pictures)
        EXPECT_EQ(decodeLinkRecord(row.linkRecord).url, row.url);

    // The requests are abandoned and their clients go once events run.
    EXPECT_TRUE(steps.fetch.activeClients().isEmpty());
    // Processes pending deferred deletions without an event loop, so the deleteLater'd clients are
    // really gone before the QPointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<HttpClient> &client : clients)
        EXPECT_TRUE(client.isNull());
    // Slots are numbered from 1 up to kMaxSlots, so gauges beyond the four slots in use are
    // checked as well.
    for (int slot = 1; slot <= FetchSlots::kMaxSlots; ++slot)
        EXPECT_FALSE(steps.gauges.gauge(slot).visible) << "slot " << slot;
    EXPECT_FALSE(steps.fetch.ticking());
    // The waiting counters still count the requests put back.
    EXPECT_EQ(steps.counters.values(), counts);
    EXPECT_TRUE(steps.state.phase.stopRequested());
    EXPECT_FALSE(steps.state.phase.running());
    EXPECT_EQ(steps.display.ended, QList<bool>{true});

    // Refilling from the waiting tables puts the page in slot 1 with its level of 2, then the two
    // pictures. The fourth slot stays empty because only three requests were put back.
    steps.scheduler.continueRun();
    EXPECT_EQ(steps.slotAddresses().mid(0, 4), steps.urls({"/q.html", "/p0.png", "/p1.jpg", ""}));
    EXPECT_EQ(steps.fetch.slot(1).level, 2);
}

TEST(SearchFinish, StopReturnsTakenRecordsWholeSoAThumbnailKeepsItsPair)
{
    CrawlSteps steps;
    steps.parameters.slotCount = 2;
    steps.beginRunning(SearchKind::Thumbnails);
    // A thumbnail with the big picture behind it, as the page scan gives it.
    const QByteArray thumbnail = steps.site.url("/t/7.jpg") + "|0|80|0|0|**" + steps.site.url("/big/7.jpg")
        + "|0|0|0|0|*#" + steps.site.url("/") + "|";
    // The stored record carries the thumbnail, its big picture and the page it came from.
    // fillSlots takes it and marks it taken.
    steps.store.appendWaitingPicture(steps.site.url("/t/7.jpg"), thumbnail);
    steps.scheduler.fillSlots();
    ASSERT_EQ(steps.takenUrls(), steps.urls({"/t/7.jpg"}));
    ASSERT_TRUE(waitFor([&] { return steps.site.held() == 1; }, 15000));

    // Stopping must clear the taken mark and keep the record byte for byte; a record rebuilt from
    // the URL alone would lose the big-picture pair.
    steps.finish.stopSearch();

    const QList<WaitingPicture> pictures = steps.store.tables().pictures;
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_FALSE(pictures[0].taken);
    EXPECT_EQ(pictures[0].linkRecord, thumbnail); // the pair too, not a placeholder
}

TEST(SearchFinish, FinishWritesTheRecordAndMarksTheSearchStoppedOrFinished)
{
    // One row per way of ending. stop chooses stopSearch over finishSearch, and continued reopens
    // the older node. icon and bigPictures are the expected end icon and whether big pictures can
    // be fetched.
    struct Case
    {
        const char *name;
        SearchKind mode;
        bool stop;
        bool continued;
        int pictures; // in the store at the end
        SearchState icon;
        bool bigPictures;
    };
    // For example, a Thumbnails run with 2 pictures enables big pictures, the same run with 0 does
    // not, and an AnyPicture run with 1 does not.
    const Case cases[] = {
        {"finished", SearchKind::AnyPicture, false, false, 1, SearchFinished, false},
        {"stopped", SearchKind::AnyPicture, true, false, 1, SearchStopped, false},
        {"thumbnails with pictures", SearchKind::Thumbnails, false, false, 2, SearchFinished, true},
        {"thumbnails without pictures", SearchKind::Thumbnails, false, false, 0, SearchFinished, false},
        {"stopped thumbnails", SearchKind::Thumbnails, true, false, 2, SearchStopped, true},
        {"a continued run", SearchKind::AnyPicture, false, true, 0, SearchFinished, false},
        // A thumbnails search stays one after a big-pictures run.
        {"a stopped continued run", SearchKind::BigPictures, true, true, 3, SearchStopped, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrawlSteps steps;
        // Values unlike the defaults, so the checks at 181–195 prove these filters survive in the
        // settings and in the record.
        steps.parameters.minPictureSize = 40;
        steps.parameters.minWidth = 120;
        steps.parameters.minHeight = 90;
        // A second node added before the run, so the run's own node and this one can each be told
        // apart.
        SearchHistoryNode *older = steps.history.addSearchNode(QStringLiteral("Older"), 13);
        steps.beginRunning(c.mode);
        SearchHistoryNode *fresh = steps.searchNode();
        steps.state.pageTitle = QStringLiteral("Cats");
        steps.state.substringPhaseDone = true;
        steps.run.extras.startAddress = QStringLiteral("http://127.0.0.1/cats/");
        steps.counters.restore({4, 5, 6, 7, 80});
        for (int i = 0; i < c.pictures; ++i)
            steps.store.appendPicture(pictureNamed("p" + QByteArray::number(i) + ".jpg"), {});
        // The user looked at another search meanwhile; a continued run is
        // the search it was opened from.
        steps.history.setSelectedNode(older);
        if (c.continued) {
            steps.state.phase.begin(true); // a continued run
            steps.state.searchDataChanged = true;
            steps.history.setCurrentSearchNode(older);
        }
        // The node the run belongs to gets the end icon and becomes selected; the other node's
        // icon is captured to show it is untouched.
        SearchHistoryNode *marked = c.continued ? older : fresh;
        SearchHistoryNode *other = c.continued ? fresh : older;
        const int otherIcon = other->imageIndex();

        if (c.stop)
            steps.finish.stopSearch();
        else
            steps.finish.finishSearch();

        // Any warnings are joined into the failure message, so a failing case shows the store
        // error.
        EXPECT_TRUE(steps.prompts.warnings.isEmpty()) << steps.prompts.warnings.join('\n').toStdString();
        EXPECT_FALSE(steps.state.phase.running());
        EXPECT_EQ(steps.state.phase.stopRequested(), c.stop);
        EXPECT_EQ(steps.display.ended, QList<bool>{c.stop});
        // The status text reads "Finished" for a stop as well as for a finish.
        EXPECT_EQ(steps.display.statuses.last().text, QStringLiteral("Finished"));
        expectIdleCommands(steps.display.states);
        EXPECT_EQ(steps.display.states.continueEnabled, c.stop);
        EXPECT_EQ(steps.display.states.getBigPicturesEnabled, c.bigPictures);
        EXPECT_EQ(steps.history.selectedNode(), marked);
        EXPECT_EQ(marked->imageIndex(), searchHistoryIcon(c.mode, c.icon));
        EXPECT_EQ(other->imageIndex(), otherIcon);
        // The history is written out on ending, so it is no longer marked changed and its file
        // exists.
        EXPECT_FALSE(steps.history.historyChanged());
        EXPECT_TRUE(QFile::exists(steps.history.filePath()));
        if (c.continued) {
            EXPECT_FALSE(steps.state.searchDataChanged);
        }
        // The user's own filters, which a thumbnails run never touches, in
        // the settings and the record.
        EXPECT_EQ(steps.parameters.minPictureSize, 40);
        EXPECT_EQ(steps.parameters.minWidth, 120);
        EXPECT_EQ(steps.parameters.minHeight, 90);

        ASSERT_TRUE(steps.store.tables().parameterRecord.has_value());
        const CrawlSteps::ReadRecord read = steps.readRecord();
        EXPECT_EQ(read.run.counts, (SearchCounts{4, 5, 6, 7, 80}));
        EXPECT_EQ(read.run.searchMode, c.mode);
        EXPECT_EQ(read.run.pageTitle, QStringLiteral("Cats"));
        EXPECT_TRUE(read.run.substringPhaseDone);
        EXPECT_EQ(read.extras.startAddress, QStringLiteral("http://127.0.0.1/cats/"));
        // The flag is true only for Thumbnails, so it is false for the BigPictures row even though
        // that row enables big pictures.
        EXPECT_EQ(read.extras.thumbnailsMode, c.mode == SearchKind::Thumbnails);
        EXPECT_EQ(read.parameters.minPictureSize, 40);
        EXPECT_EQ(read.parameters.minWidth, 120);
        EXPECT_EQ(read.parameters.minHeight, 90);
    }
}

TEST(SearchFinish, AStoreThatFailsGivesAWarningAndTheRunStillEnds)
{
    struct Case
    {
        const char *name;
        bool continued;
        bool stopWithRequests;
        // The store operations the fake fails with a disk I/O error.
        std::set<FakeCrawlStore::Operation> failing;
        bool closed; // no store open at all
        QString warning; // empty: none
    };
    // Saving the record of a continued search adds a prefix to the store's error. When every write
    // fails on a stop, only the record's warning appears, and a failed picture count gives no
    // warning at all.
    const Case cases[] = {
        {"the record of a new search",
         false,
         false,
         {FakeCrawlStore::Operation::SaveParameterRecord},
         false,
         QStringLiteral("SaveParameterRecord: disk I/O error")},
        {"the record of a continued search",
         true,
         false,
         {FakeCrawlStore::Operation::SaveParameterRecord},
         false,
         QStringLiteral("The continued search's settings could not be saved: SaveParameterRecord: disk I/O error")},
        {"every write, on a stop", false, true, FakeCrawlStore::kWrites, false,
         QStringLiteral("SaveParameterRecord: disk I/O error")},
        {"counting the pictures", false, false, {FakeCrawlStore::Operation::PictureCount}, false, QString()},
        {"no store open", false, true, {}, true, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrawlSteps steps;
        steps.beginRunning(SearchKind::Thumbnails);
        steps.state.phase.begin(c.continued);
        steps.state.searchDataChanged = true;
        if (c.continued)
            steps.history.setCurrentSearchNode(steps.searchNode());
        if (c.stopWithRequests) {
            steps.startRequest("/q.html", 2);
            steps.startRequest("/p.jpg", 0);
        }
        // Closing the store before the run ends leaves no store to write to.
        if (c.closed)
            steps.store.closeSearchStore();
        steps.store.failing = c.failing;

        // Store failures must not escape as exceptions, so the rest of the ending still runs.
        if (c.stopWithRequests)
            ASSERT_NO_THROW(steps.finish.stopSearch());
        else
            ASSERT_NO_THROW(steps.finish.finishSearch());

        EXPECT_EQ(steps.prompts.warnings, c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
        EXPECT_FALSE(steps.state.phase.running());
        EXPECT_EQ(steps.display.ended, QList<bool>{c.stopWithRequests});
        EXPECT_TRUE(steps.fetch.activeClients().isEmpty());
        // Big pictures stay off in every row: the Thumbnails run has no pictures, or the count of
        // them fails.
        EXPECT_FALSE(steps.display.states.getBigPicturesEnabled);
        // The icon is set even when the store could not record the run.
        EXPECT_EQ(steps.searchNode()->imageIndex(),
                  searchHistoryIcon(SearchKind::Thumbnails, c.stopWithRequests ? SearchStopped : SearchFinished));
        // A record that was not written is still owed.
        if (c.continued) {
            EXPECT_TRUE(steps.state.searchDataChanged);
        }
        if (!c.closed) {
            // The failures are cleared first so that the fake's reads below succeed.
            steps.store.failing.clear();
            EXPECT_EQ(steps.store.tables().parameterRecord.has_value(),
                      !c.failing.contains(FakeCrawlStore::Operation::SaveParameterRecord));
            // Nothing was put back where writing failed.
            EXPECT_EQ(steps.store.waitingPageCount() + steps.store.waitingPictureCount(), 0);
        }
    }
}

// A store that cannot say what it holds is not taken for a finished search,
// and a record that cannot be written at exit is told, with its cause.
TEST(SearchFinish, WhatTheStoreCannotSayOrKeepIsNotTakenForDone)
{
    {
        // A failed count of waiting pictures is treated as work left: continue stays enabled and
        // the node is marked stopped, not finished.
        SCOPED_TRACE("the waiting addresses cannot be counted");
        CrawlSteps steps;
        steps.beginRunning(SearchKind::AnyPicture);
        steps.state.phase.begin(false);
        steps.store.failing = {FakeCrawlStore::Operation::WaitingPictureCount};
        ASSERT_NO_THROW(steps.finish.finishSearch());
        EXPECT_TRUE(steps.display.states.continueEnabled);
        EXPECT_EQ(steps.searchNode()->imageIndex(), searchHistoryIcon(SearchKind::AnyPicture, SearchStopped));
    }
    {
        // The run first finishes normally; only then is the record marked changed and made to
        // fail, so the warning comes from closing the window.
        SCOPED_TRACE("the changed record cannot be written at exit");
        CrawlSteps steps;
        steps.beginRunning(SearchKind::AnyPicture);
        steps.state.phase.begin(false);
        ASSERT_NO_THROW(steps.finish.finishSearch());
        steps.history.setCurrentSearchNode(steps.searchNode());
        steps.history.setSelectedNode(steps.searchNode());
        steps.state.searchDataChanged = true;
        steps.store.failing = {FakeCrawlStore::Operation::SaveParameterRecord};
        // Closing still goes ahead (true) although the record could not be written.
        EXPECT_TRUE(steps.finish.formClose({}));
        EXPECT_EQ(steps.prompts.warnings,
                  QStringList{
                      QStringLiteral("The search's changes could not be saved: SaveParameterRecord: disk I/O error")});
    }
}
