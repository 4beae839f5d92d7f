#include "crawlsteps.h"

#include "html/linkrecord.h"
#include "support/picturefiles.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <optional>

namespace {

QList<QByteArray> sorted(QList<QByteArray> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

QList<std::string> pictureNames(int count)
{
    QList<std::string> names;
    for (int i = count - 1; i >= 0; --i) // arrival order is not Url order
        names.append("/p" + std::to_string(i) + ".jpg");
    return names;
}

// One request at a time against server's site, rests cut to nothing, and a
// clock that goes on stepMs at every request end.
void onStepClock(CrawlSteps &steps, const LoopbackHttpServer &server, qint64 &now, qint64 stepMs)
{
    steps.parameters.slotCount = 1;
    steps.beginRunning();
    steps.run.startUrl = server.url("/");
    steps.scheduler.setRestPlan({0, 0});
    steps.siteWatch.setClock([&now, stepMs] { return now += stepMs; });
}

} // namespace

TEST(Scheduler, FillSlotsStartsWaitingPicturesBeforePagesInUrlOrder)
{
    struct Case
    {
        const char *name;
        int threads;
        bool picturesFirst;
        bool pageInFlight; // "/busy.html" runs on slot 1 before the fill
        QList<std::string> pictures;
        QList<std::string> pages;
        QList<std::string> fetching; // what slots 1 to 8 fetch afterwards
    };
    const Case cases[] = {
        {"pictures take the free slots",
         4,
         true,
         false,
         pictureNames(6),
         {"/q2.html", "/q1.html"},
         {"/p0.jpg", "/p1.jpg", "/p2.jpg", "/p3.jpg", "", "", "", ""}},
        {"one page keeps moving",
         4,
         false,
         false,
         pictureNames(6),
         {"/q2.html", "/q1.html"},
         {"/q1.html", "/p0.jpg", "/p1.jpg", "/p2.jpg", "", "", "", ""}},
        {"a page already moves",
         4,
         false,
         true,
         pictureNames(6),
         {"/q2.html", "/q1.html"},
         {"/busy.html", "/p0.jpg", "/p1.jpg", "/p2.jpg", "", "", "", ""}},
        {"slots left over go to pages",
         4,
         true,
         false,
         {"/p1.jpg"},
         {"/q3.html", "/q1.html", "/q2.html"},
         {"/p1.jpg", "/q1.html", "/q2.html", "/q3.html", "", "", "", ""}},
        {"never more than thread_num",
         2,
         false,
         false,
         pictureNames(6),
         {"/q1.html"},
         {"/q1.html", "/p0.jpg", "", "", "", "", "", ""}},
        {"nothing waits", 3, true, false, {}, {}, {"", "", "", "", "", "", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrawlSteps steps;
        steps.parameters.slotCount = c.threads;
        steps.parameters.picturesFirst = c.picturesFirst;
        steps.beginRunning();
        if (c.pageInFlight)
            steps.startRequest("/busy.html", 2);
        steps.waitingPictures(c.pictures);
        steps.waitingPages(c.pages, 3);

        steps.scheduler.fillSlots();

        EXPECT_EQ(steps.slotAddresses(), steps.urls(c.fetching));
        EXPECT_LE(steps.fetch.busyCount(), c.threads);
        // What started is taken, no longer waiting to start; the rest waits.
        QList<QByteArray> everything = steps.urls(c.pictures) + steps.urls(c.pages);
        if (c.pageInFlight)
            everything.append(steps.site.url("/busy.html"));
        QList<QByteArray> waiting = steps.waitingPictureUrls() + steps.waitingPageUrls();
        for (const QByteArray &running : steps.slotAddresses()) {
            EXPECT_FALSE(!running.isEmpty() && waiting.contains(running)) << running.constData();
            if (!running.isEmpty())
                waiting.append(running);
        }
        EXPECT_EQ(sorted(waiting), sorted(everything));
        QList<QByteArray> startedFromTables = steps.slotAddresses();
        startedFromTables.removeAll(QByteArray());
        startedFromTables.removeAll(steps.site.url("/busy.html"));
        EXPECT_EQ(sorted(steps.takenUrls()), sorted(startedFromTables));
        // Pages are fetched at their stored level, pictures at level 0.
        for (int slot = c.pageInFlight ? 2 : 1; slot <= steps.fetch.busyCount(); ++slot) {
            const bool page = steps.slotAddresses()[slot - 1].endsWith(".html");
            EXPECT_EQ(steps.fetch.slot(slot).level, page ? 3 : 0) << "slot " << slot;
        }
        EXPECT_EQ(steps.fetch.pagesInFlight() + steps.fetch.picturesInFlight(), steps.fetch.busyCount());
    }
}

TEST(Scheduler, ContinueRunRestartsAStoppedSearchFromItsWaitingTables)
{
    CrawlSteps steps;
    steps.parameters.slotCount = 4;
    steps.parameters.picturesFirst = true;
    steps.beginRunning();
    steps.waitingPages({"/q2.html"}, 3);
    steps.waitingPages({"/q1.html"}, 2);
    steps.waitingPictures({"/p2.jpg", "/p0.jpg", "/p1.jpg", "/p3.jpg"});
    steps.finish.stopSearch();
    ASSERT_FALSE(steps.state.phase.running());
    steps.display.calls.clear();

    steps.scheduler.continueRun();

    // One page first, whatever ispicfirst says, then pictures, slot 1 first.
    EXPECT_EQ(steps.slotAddresses(), steps.urls({"/q1.html", "/p0.jpg", "/p1.jpg", "/p2.jpg", "", "", "", ""}));
    EXPECT_EQ(steps.fetch.slot(1).level, 2);
    EXPECT_EQ(steps.waitingPageUrls(), steps.urls({"/q2.html"}));
    EXPECT_EQ(steps.waitingPictureUrls(), steps.urls({"/p3.jpg"}));
    EXPECT_TRUE(steps.state.phase.running());
    EXPECT_FALSE(steps.state.phase.stopRequested());
    EXPECT_TRUE(steps.state.phase.continued());
    EXPECT_TRUE(steps.fetch.ticking());
    EXPECT_EQ(steps.run.diskDirectory, steps.parameters.picturesFolder + QStringLiteral("/mypic/"));
    const CommandStates &states = steps.display.states;
    EXPECT_TRUE(states.stopEnabled);
    EXPECT_FALSE(states.continueEnabled);
    EXPECT_FALSE(states.runEnabled);
    EXPECT_FALSE(states.optionsEnabled);
    EXPECT_TRUE(states.searchInTheWorldEnabled);
    EXPECT_EQ(steps.searchNode()->imageIndex(), searchHistoryIcon(SearchKind::AnyPicture, SearchRunningState));
    EXPECT_EQ(steps.history.currentSearchNode(), steps.searchNode());
}

TEST(Scheduler, ContinueRunOfAThumbnailsSearchLeavesTheUsersFiltersAndAnEmptyOneWaitsForStop)
{
    CrawlSteps steps;
    steps.parameters.minPictureSize = 40;
    steps.parameters.minWidth = 120;
    steps.parameters.minHeight = 90;
    steps.beginRunning(SearchKind::Thumbnails);
    steps.finish.stopSearch();

    steps.scheduler.continueRun();

    // The thumbnails take no pixel minimum; the user's filters stay the
    // user's, for the big pictures.
    EXPECT_EQ(steps.run.scanSettings.width, 0);
    EXPECT_EQ(steps.run.scanSettings.height, 0);
    EXPECT_EQ(steps.parameters.minPictureSize, 40);
    // Nothing waits: no request, and the run stays on until it is stopped.
    EXPECT_TRUE(steps.fetch.activeClients().isEmpty());
    EXPECT_TRUE(steps.state.phase.running());
    steps.finish.stopSearch();
    EXPECT_FALSE(steps.state.phase.running());
    EXPECT_EQ(steps.parameters.minPictureSize, 40);
    EXPECT_EQ(steps.parameters.minWidth, 120);
    EXPECT_EQ(steps.parameters.minHeight, 90);
}

TEST(Scheduler, AFailingStoreStopsTheSearchWithItsReasonAndEverythingWaitsAgain)
{
    // Each fault happens after some requests started: they go back with the
    // rest, so Continue finds the whole search waiting.
    struct Case
    {
        const char *name;
        bool picturesFirst;
        std::set<FakeCrawlStore::Operation> failing;
    };
    const Case cases[] = {
        {"pictures cannot be read", true, {FakeCrawlStore::Operation::FirstWaitingPicture}},
        {"pictures cannot be counted", true, {FakeCrawlStore::Operation::WaitingPictureCount}},
        {"pages cannot be counted", false, {FakeCrawlStore::Operation::WaitingPageCount}},
        {"pages cannot be read", false, {FakeCrawlStore::Operation::FirstWaitingPage}},
        {"a picture cannot be taken", true, {FakeCrawlStore::Operation::TakeWaitingPicture}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CrawlSteps steps;
        steps.parameters.slotCount = 4;
        steps.parameters.picturesFirst = c.picturesFirst;
        steps.beginRunning();
        steps.waitingPictures(pictureNames(3));
        steps.waitingPages({"/q2.html", "/q1.html"}, 2);
        steps.finish.stopSearch();
        steps.display.statuses.clear();
        steps.store.failing = c.failing;

        ASSERT_NO_THROW(steps.scheduler.continueRun());

        EXPECT_FALSE(steps.state.phase.running());
        EXPECT_TRUE(steps.state.phase.stopRequested());
        EXPECT_TRUE(steps.fetch.activeClients().isEmpty());
        EXPECT_EQ(steps.fetch.busyCount(), 0);
        EXPECT_FALSE(steps.fetch.ticking());
        ASSERT_EQ(steps.prompts.warnings.size(), 1);
        EXPECT_TRUE(steps.prompts.warnings[0].contains(QStringLiteral("disk I/O error")));
        EXPECT_EQ(steps.display.statuses.last().text, steps.prompts.warnings[0]);
        steps.store.failing.clear();
        EXPECT_EQ(sorted(steps.waitingPictureUrls()), sorted(steps.urls(pictureNames(3))));
        EXPECT_EQ(sorted(steps.waitingPageUrls()), sorted(steps.urls({"/q1.html", "/q2.html"})));
        EXPECT_TRUE(steps.takenUrls().isEmpty());
        EXPECT_EQ(steps.counters.values().picturesFailed, 0);
    }
}

TEST(Scheduler, AStoreFailingAtRequestCompletionFreesItsSlotAndStopsTheSearch)
{
    // Before, the request kept its slot and client and the run waited for
    // ever.
    for (const auto operation :
         {FakeCrawlStore::Operation::DeleteWaitingPicture, FakeCrawlStore::Operation::WaitingPageCount}) {
        SCOPED_TRACE(FakeCrawlStore::nameOf(operation));
        CrawlSteps steps;
        steps.site.answerAtOnce("/a.jpg", "not a picture", "image/jpeg");
        steps.parameters.slotCount = 1;
        steps.parameters.picturesFirst = true;
        steps.beginRunning();
        steps.waitingPictures({"/a.jpg"});
        steps.waitingPages({"/q1.html"}, 2);
        steps.fetch.onRequestDone([&steps, operation](int slot, HttpClient *client) {
            steps.store.failing = {operation};
            steps.scheduler.slotRequestDone(slot, client);
        });
        steps.scheduler.fillSlots();
        ASSERT_EQ(steps.slotAddresses().value(0), steps.site.url("/a.jpg"));

        ASSERT_TRUE(waitFor([&] { return !steps.state.phase.running(); }, 15000));

        EXPECT_TRUE(steps.fetch.activeClients().isEmpty());
        EXPECT_EQ(steps.fetch.busyCount(), 0);
        ASSERT_EQ(steps.prompts.warnings.size(), 1);
        EXPECT_TRUE(steps.prompts.warnings[0].contains(QString::fromLatin1(FakeCrawlStore::nameOf(operation))));
        steps.store.failing.clear();
        EXPECT_TRUE(steps.takenUrls().isEmpty());
        EXPECT_EQ(steps.waitingPageUrls(), steps.urls({"/q1.html"}));
    }
}

TEST(Scheduler, AStopWhileTheFoundListIsAdmittedAdmitsNothingMore)
{
    CrawlSteps steps;
    steps.beginRunning();
    const QList<QByteArray> found = {steps.linkRecord("/p0.jpg"), steps.linkRecord("/p1.jpg"),
                                     steps.linkRecord("/q1.html"), steps.linkRecord("/p2.jpg")};
    // The rest of the list waits for the event loop after each admitted
    // record; the first event to run is the Stop.
    steps.scheduler.setAdmissionSlice(0);
    QMetaObject::invokeMethod(
        &steps.fetch, [&] { steps.finish.stopSearch(); }, Qt::QueuedConnection);

    steps.scheduler.enqueueFoundRecords(1, found, 2);
    ASSERT_TRUE(waitFor([&] { return !steps.state.phase.running(); }, 15000));

    EXPECT_EQ(steps.waitingPictureUrls(), steps.urls({"/p0.jpg"}));
    EXPECT_TRUE(steps.waitingPageUrls().isEmpty());
    EXPECT_EQ(steps.counters.values().picturesWaiting, 1);
    EXPECT_EQ(steps.counters.values().pagesWaiting, 0);
    EXPECT_FALSE(steps.state.phase.running());
    EXPECT_EQ(steps.display.ended, QList<bool>{true});
    EXPECT_FALSE(steps.display.statusTexts().contains(QStringLiteral("Thread1 Start to connect..")));
}

TEST(Scheduler, ALongFoundListLetsOtherEventsRunAndItsRequestEndsOnlyOnceAllOfItIsIn)
{
    CrawlSteps steps;
    steps.beginRunning();
    const QList<QByteArray> found = {steps.linkRecord("/p0.jpg"), steps.linkRecord("/p1.jpg"),
                                     steps.linkRecord("/p2.jpg")};
    steps.scheduler.setAdmissionSlice(0);
    bool eventRan = false;
    QMetaObject::invokeMethod(
        &steps.fetch, [&] { eventRan = true; }, Qt::QueuedConnection);
    std::optional<qsizetype> waitingAtEnd;
    bool eventRanFirst = false;

    steps.scheduler.enqueueFoundRecords(1, found, 2, [&] {
        waitingAtEnd = steps.waitingPictureUrls().size();
        eventRanFirst = eventRan;
    });
    // The first slice ran within the call; the rest waits for the loop.
    EXPECT_EQ(steps.waitingPictureUrls().size(), 1);
    EXPECT_FALSE(waitingAtEnd.has_value());
    ASSERT_TRUE(waitFor([&] { return waitingAtEnd.has_value(); }, 15000));

    EXPECT_EQ(*waitingAtEnd, 3);
    EXPECT_TRUE(eventRanFirst);
    EXPECT_TRUE(steps.state.phase.running());
    EXPECT_EQ(steps.display.statusTexts().count(QStringLiteral("Thread1 Start to connect..")), 1);
}

TEST(Scheduler, APageRequestQueuesItsLinksOneLevelDeeperAndTheLastRequestFinishesTheSearch)
{
    CrawlSteps steps;
    steps.site.answerAtOnce("/start.html",
                            "<html><head><title>Cats</title></head><body><img src=\"b.jpg\"><img src=\"a.jpg\">"
                            "<a href=\"q.html\">next</a><img src=\"a.jpg\"></body></html>",
                            "text/html");
    steps.parameters.slotCount = 2;
    steps.beginRunning();
    steps.state.phase.wantTitle();
    steps.fetch.onRequestDone([&](int slot, HttpClient *client) { steps.scheduler.slotRequestDone(slot, client); });
    steps.startRequest("/start.html", 1);

    // The start page is done once both pictures wait at the site.
    ASSERT_TRUE(waitFor([&] { return steps.site.held() == 2; }, 15000));
    EXPECT_EQ(steps.slotAddresses().mid(0, 2), steps.urls({"/a.jpg", "/b.jpg"}));
    // The search took the page's title; its store was made again under it.
    EXPECT_EQ(steps.searchNode()->text(), QStringLiteral("Cats"));
    EXPECT_EQ(steps.state.pageTitle, QStringLiteral("Cats"));
    EXPECT_TRUE(steps.store.path().endsWith(QStringLiteral("/mysearch/Cats.dat")));
    EXPECT_TRUE(steps.display.states.favoritesAddEnabled);
    const QList<WaitingPage> pages = steps.store.tables().pages;
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].url, steps.site.url("/q.html"));
    EXPECT_EQ(pages[0].level, 2);
    EXPECT_EQ(decodeLinkRecord(pages[0].linkRecord).pageUrl, steps.site.url("/start.html"));
    EXPECT_EQ(steps.counters.values().pagesWaiting, 1);
    EXPECT_EQ(steps.counters.values().picturesWaiting, 2); // the second a.jpg was a duplicate

    // Everything is answered; the page behind the pictures comes last.
    steps.site.open();
    ASSERT_TRUE(waitFor([&] { return !steps.display.ended.isEmpty(); }, 15000));
    EXPECT_EQ(steps.display.ended, QList<bool>{false});
    EXPECT_TRUE(steps.fetch.activeClients().isEmpty());
    EXPECT_FALSE(steps.state.phase.running());
    EXPECT_FALSE(steps.fetch.ticking());
    EXPECT_TRUE(steps.store.tables().pages.isEmpty());
    // Nothing was saved: what the site sent for the two pictures and the
    // page ("held", octet-stream) is neither a page nor a picture.
    EXPECT_EQ(steps.counters.values().picturesWaiting, 0);
    EXPECT_EQ(steps.counters.values().picturesFailed, 0);
    EXPECT_EQ(steps.counters.values().addressesSkipped, 3);
    EXPECT_EQ(steps.searchNode()->imageIndex(), searchHistoryIcon(SearchKind::AnyPicture, SearchFinished));
    ASSERT_TRUE(steps.store.tables().parameterRecord.has_value());
    EXPECT_EQ(steps.readRecord().run.pageTitle, QStringLiteral("Cats"));
}

TEST(Scheduler, AProxyRefusingTheLoginStopsTheSearchInsteadOfNamingItAfterItsPage)
{
    // The proxy's own page would have named the search and been scanned.
    LoopbackHttpServer proxy;
    proxy.server().Get(".*", [](const httplib::Request &, httplib::Response &r) {
        r.status = 407;
        r.set_header("Proxy-Authenticate", "Basic realm=\"proxy\"");
        r.set_content("<html><head><title>Proxy Authentication Required</title></head>"
                      "<body><a href=\"/help.html\">help</a><img src=\"/logo.jpg\"></body></html>",
                      "text/html");
    });
    proxy.start();
    CrawlSteps steps;
    steps.parameters.proxyEnabled = true;
    steps.parameters.proxyAddress = "127.0.0.1";
    steps.parameters.proxyPort = QString::number(proxy.port());
    steps.parameters.proxyUser = "anna";
    steps.parameters.proxyPassword = "wrong";
    steps.beginRunning();
    steps.state.phase.wantTitle();

    steps.startRequest("/", 1);
    ASSERT_TRUE(waitFor([&] { return !steps.state.phase.running(); }, 15000));

    EXPECT_EQ(steps.prompts.warnings, QStringList{QStringLiteral("The proxy refused the login")});
    EXPECT_EQ(steps.display.statuses.last().text, QStringLiteral("The proxy refused the login"));
    EXPECT_EQ(steps.state.pageTitle, QStringLiteral("None"));
    EXPECT_EQ(steps.history.searchNames(), QStringList{"None"});
    EXPECT_TRUE(steps.fetch.activeClients().isEmpty());
    EXPECT_EQ(steps.waitingPageUrls(), steps.urls({"/"}));
    EXPECT_TRUE(steps.waitingPictureUrls().isEmpty());
    EXPECT_TRUE(steps.store.tables().fetched.isEmpty());
}

TEST(Scheduler, APassingFaultLeavesTheAddressWaitingAndItFailsOnlyAtItsThirdTry)
{
    // Before, one 503 or one refused connection failed the picture for good.
    std::atomic<int> flakyAsked{0};
    std::atomic<int> downAsked{0};
    LoopbackHttpServer server;
    // The server's Retry-After is taken over the rests of the plan below,
    // which would outlast the test.
    server.server().Get("/flaky.jpg", [&](const httplib::Request &, httplib::Response &r) {
        if (++flakyAsked <= 2) {
            r.status = 503;
            r.set_header("Retry-After", "0");
            return;
        }
        r.set_content(FixtureJpeg(16, 16, 3).toStdString(), "image/jpeg");
    });
    server.server().Get("/down.jpg", [&](const httplib::Request &, httplib::Response &r) {
        ++downAsked;
        r.status = 429;
        r.set_header("Retry-After", "Thu, 01 Jan 1970 00:00:00 GMT");
    });
    server.start();

    CrawlSteps steps;
    steps.parameters.slotCount = 1;
    steps.parameters.timeStampedNames = false;
    steps.beginRunning();
    steps.scheduler.setRestPlan({600000, 600000});
    for (const char *path : {"/down.jpg", "/flaky.jpg"}) {
        steps.waitPicture(server.url(path), server.url("/"));
    }
    steps.counters.restore({0, 2, 0, 0, 0});

    steps.scheduler.fillSlots();
    ASSERT_TRUE(waitFor([&] { return !steps.display.ended.isEmpty(); }, 15000));

    EXPECT_EQ(flakyAsked.load(), 3);
    EXPECT_EQ(downAsked.load(), 3);
    EXPECT_EQ(steps.counters.values(), (SearchCounts{0, 0, 1, 1, 0}));
    EXPECT_EQ(steps.store.tables().failures,
              (QList<FailedAddress>{{server.url("/down.jpg"), QStringLiteral("HTTP status 429 Too Many Requests")}}));
    ASSERT_EQ(steps.store.tables().saved.size(), 1);
    EXPECT_EQ(steps.store.tables().saved[0].picture.originalName, "flaky.jpg");
    EXPECT_TRUE(steps.waitingPictureUrls().isEmpty());
}

TEST(Scheduler, ASiteThatFailsEveryRequestForAWhileStopsTheSearchWithEverythingWaiting)
{
    LoopbackHttpServer server;
    server.server().Get(".*", [](const httplib::Request &, httplib::Response &r) { r.status = 503; });
    server.start();

    CrawlSteps steps;
    // Each request ends 10 s after the one before.
    qint64 now = 0;
    onStepClock(steps, server, now, 10000);
    QList<QByteArray> addresses;
    for (int i = 0; i < 6; ++i) {
        addresses.append(steps.waitPicture(server.url("/p" + std::to_string(i) + ".jpg"), server.url("/")));
    }
    steps.counters.restore({0, 6, 0, 0, 0});

    steps.scheduler.fillSlots();
    ASSERT_TRUE(waitFor([&] { return !steps.state.phase.running(); }, 15000));

    // The first fault at 10 s, the fourth at 40 s: 30 s of nothing else.
    EXPECT_EQ(steps.prompts.warnings,
              QStringList{QStringLiteral(
                  "Every request has failed for 30 s (HTTP status 503 Service Unavailable): the site seems down")});
    EXPECT_TRUE(steps.state.phase.stopRequested());
    EXPECT_EQ(sorted(steps.waitingPictureUrls()), addresses);
    EXPECT_TRUE(steps.takenUrls().isEmpty());
    EXPECT_EQ(steps.counters.values().picturesFailed, 0);
    EXPECT_TRUE(steps.store.tables().failures.isEmpty());
}

TEST(Scheduler, AFaultedRecordRestsBeforeItsNextTryAndTheSearchWaitsForIt)
{
    // Before, the next try came at once: a server away for a few seconds
    // had every address failed within them.
    std::atomic<int> asked{0};
    LoopbackHttpServer server;
    server.server().Get("/p.jpg", [&](const httplib::Request &, httplib::Response &r) {
        if (++asked == 1) {
            r.status = 503;
            return;
        }
        r.set_content(FixtureJpeg(16, 16, 3).toStdString(), "image/jpeg");
    });
    server.start();

    CrawlSteps steps;
    steps.parameters.slotCount = 1;
    steps.parameters.timeStampedNames = false;
    steps.beginRunning();
    // The test opens the gate: the record rests until then.
    steps.scheduler.setRestPlan({600000, 600000});
    const QByteArray picture = steps.waitPicture(server.url("/p.jpg"), server.url("/"));
    steps.counters.restore({0, 1, 0, 0, 0});

    steps.scheduler.fillSlots();
    ASSERT_TRUE(
        waitFor([&] { return steps.scheduler.restingCount() == 1 && steps.fetch.activeClients().isEmpty(); }, 15000));
    // Resting, the record stays taken: nothing fetches it, and a kill now
    // finds it waiting again.
    EXPECT_EQ(steps.takenUrls(), QList<QByteArray>{picture});
    EXPECT_TRUE(steps.state.phase.running());
    EXPECT_TRUE(steps.display.ended.isEmpty());
    EXPECT_EQ(steps.display.statuses.last().text, QStringLiteral("Waiting to try 1 address(es) again"));
    EXPECT_EQ(asked.load(), 1);

    steps.scheduler.setRestPlan({0, 0});
    steps.scheduler.fillSlots(); // still resting: nothing starts
    EXPECT_TRUE(steps.fetch.activeClients().isEmpty());
    steps.scheduler.runStarted(); // drops the rest as Continue does
    steps.store.returnAllTaken();
    steps.scheduler.fillSlots();
    ASSERT_TRUE(waitFor([&] { return !steps.display.ended.isEmpty(); }, 15000));
    EXPECT_EQ(asked.load(), 2);
    EXPECT_EQ(steps.counters.values().picturesFailed, 0);
    EXPECT_EQ(steps.store.tables().saved.size(), 1);
}

TEST(Scheduler, OneBrokenAddressOrADeadOtherHostFailsWithoutStoppingTheSearch)
{
    // Before, the last broken address of a crawl, or a dead off-site
    // picture, "failed every request for 30 s" and stopped the search.
    LoopbackHttpServer server;
    server.server().Get("/broken.jpg", [](const httplib::Request &, httplib::Response &r) { r.status = 503; });
    server.start();
    // Another host whose server is gone: its port refuses connections.
    QByteArray away;
    {
        LoopbackHttpServer gone;
        gone.start();
        away = gone.url("/away.jpg").replace("127.0.0.1", "localhost");
    }

    CrawlSteps steps;
    qint64 now = 0;
    onStepClock(steps, server, now, 10000);
    for (const QByteArray &address : {server.url("/broken.jpg"), away}) {
        steps.waitPicture(address, server.url("/"));
    }
    steps.counters.restore({0, 2, 0, 0, 0});

    steps.scheduler.fillSlots();
    ASSERT_TRUE(waitFor([&] { return !steps.display.ended.isEmpty(); }, 15000));
    EXPECT_TRUE(steps.prompts.warnings.isEmpty()) << qPrintable(steps.prompts.warnings.join(u'\n'));
    EXPECT_EQ(steps.display.ended, QList<bool>{false});
    EXPECT_EQ(steps.counters.values().picturesFailed, 2);
    EXPECT_EQ(steps.store.tables().failures.size(), 2);
}

TEST(Scheduler, ALastTryThatFindsTheSiteDownLeavesItsPictureWaiting)
{
    // Before, the picture's document end failed it a moment before request
    // done stopped the search for the site being down.
    LoopbackHttpServer server;
    server.server().Get(".*", [](const httplib::Request &, httplib::Response &r) { r.status = 503; });
    server.start();

    CrawlSteps steps;
    // a, b, a, b, a (28 s after the first fault: a fails), b (35 s: down).
    qint64 now = 0;
    onStepClock(steps, server, now, 7000);
    for (const char *path : {"/a.jpg", "/b.jpg"}) {
        steps.waitPicture(server.url(path), server.url("/"));
    }
    steps.counters.restore({0, 2, 0, 0, 0});

    steps.scheduler.fillSlots();
    ASSERT_TRUE(waitFor([&] { return !steps.state.phase.running(); }, 15000));
    EXPECT_EQ(steps.prompts.warnings.size(), 1);
    EXPECT_EQ(steps.store.tables().failures,
              (QList<FailedAddress>{{server.url("/a.jpg"), QStringLiteral("HTTP status 503 Service Unavailable")}}));
    EXPECT_EQ(steps.waitingPictureUrls(), QList<QByteArray>{server.url("/b.jpg")});
    EXPECT_EQ(steps.counters.values().picturesFailed, 1);
}

TEST(Scheduler, ARunWhoseWaitingAddressesCannotStartLeavesThemWaitingAndIsNotFinished)
{
    // Before, the run ended "Finished" and counted every waiting picture
    // failed, with no row for any of them; the next continue found nothing.
    CrawlSteps steps;
    steps.site.answerAtOnce("/a.jpg", "not a picture", "image/jpeg");
    steps.beginRunning();
    steps.waitingPictures({"/a.jpg", "/stuck.jpg"});
    steps.counters.restore({0, 2, 0, 0, 0});
    // A record left taken, as a request that never started leaves it: no
    // slot can take it, yet it waits.
    steps.store.takeWaitingPicture(steps.store.tables().pictures[1].id);
    steps.scheduler.fillSlots();
    ASSERT_TRUE(waitFor([&] { return !steps.display.ended.isEmpty(); }, 15000));

    EXPECT_EQ(steps.waitingPictureUrls(), steps.urls({"/stuck.jpg"}));
    EXPECT_TRUE(steps.takenUrls().isEmpty()); // a continue takes it up
    EXPECT_TRUE(steps.display.states.continueEnabled);
    EXPECT_EQ(steps.searchNode()->imageIndex(), searchHistoryIcon(SearchKind::AnyPicture, SearchStopped));
    EXPECT_EQ(steps.prompts.warnings,
              QStringList{QStringLiteral("1 addresses still waiting: none of them could be started")});
    EXPECT_EQ(steps.counters.values(), (SearchCounts{0, 1, 0, 1, 0}));
    const LedgerFigures ledger = steps.store.ledger();
    EXPECT_EQ(ledger.failed, 1);
    EXPECT_EQ(ledger.picturesWaiting, 1);
    EXPECT_TRUE(ledger.balanced());
}
