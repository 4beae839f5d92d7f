// Politeness towards each server: requests at once per host, the delay
// between them, the rest a server asks for, and robots.txt.

#include "crawlsteps.h"
#include "html/linkrecord.h"
#include "support/picturefiles.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// A loopback server that notes when each request arrived and how many ran
// at once. Its pictures wait at the gate when one is given; robots.txt and
// the answers a test sets go at once.
class CountingSite
{
public:
    explicit CountingSite(Gate *gate = nullptr)
    {
        m_server.server().Get(".*", [this, gate](const httplib::Request &request, httplib::Response &response) {
            {
                std::lock_guard lock(m_mutex);
                m_asked.push_back({request.path, Clock::now()});
                if (request.path != "/robots.txt")
                    m_mostAtOnce = std::max(m_mostAtOnce, ++m_running);
            }
            if (!answerSet(request.path, response)) {
                if (gate)
                    gate->pass();
                // A picture of its own for every path, so none is a duplicate of another.
                const quint32 seed = quint32(qHash(QByteArray::fromStdString(request.path)));
                response.set_content(FixtureJpeg(16, 16, seed).toStdString(), "image/jpeg");
            }
            std::lock_guard lock(m_mutex);
            if (request.path != "/robots.txt")
                --m_running;
        });
        m_server.start();
    }

    // The answer to a path, in place of a picture; called on the server's thread.
    void answer(std::function<bool(const std::string &path, httplib::Response &response)> answer)
    {
        std::lock_guard lock(m_mutex);
        m_answer = std::move(answer);
    }

    QByteArray url(const std::string &path) const { return m_server.url(path); }
    const LoopbackHttpServer &server() const { return m_server; }

    struct Asked
    {
        std::string path;
        Clock::time_point at;
    };
    std::vector<Asked> asked() const
    {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }
    std::vector<std::string> askedPaths() const
    {
        std::vector<std::string> paths;
        for (const Asked &a : asked())
            paths.push_back(a.path);
        return paths;
    }
    int mostAtOnce() const
    {
        std::lock_guard lock(m_mutex);
        return m_mostAtOnce;
    }

private:
    bool answerSet(const std::string &path, httplib::Response &response)
    {
        std::function<bool(const std::string &, httplib::Response &)> answer;
        {
            std::lock_guard lock(m_mutex);
            answer = m_answer;
        }
        return answer && answer(path, response);
    }

    mutable std::mutex m_mutex;
    std::vector<Asked> m_asked;
    int m_running = 0;
    int m_mostAtOnce = 0;
    std::function<bool(const std::string &, httplib::Response &)> m_answer;
    LoopbackHttpServer m_server;
};

qint64 msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// The server's clock sees each start a little after the client made it, by
// however long the loopback took that time: a gap the client kept can look
// this much shorter there.
constexpr qint64 kLoopbackJitterMs = 25;

void startRun(CrawlSteps &steps)
{
    steps.parameters.timeStampedNames = false;
    steps.beginRunning();
    steps.scheduler.runStarted();
}

} // namespace

TEST(Politeness, AHostGetsAtMostItsShareOfTheSlotsWhileOtherHostsStillGo)
{
    struct Case
    {
        const char *name;
        int hostSlots;
        int atOnce; // requests to the held host running together
    };
    const Case cases[] = {
        {"by default every slot may ask one host", 0, 5},
        {"two per host", 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Gate gate;
        CountingSite held(&gate);
        CountingSite other;
        CrawlSteps steps;
        steps.parameters.slotCount = 6;
        steps.parameters.hostSlots = c.hostSlots;
        startRun(steps);
        for (int i = 0; i < 5; ++i)
            steps.waitPicture(held.url("/h" + std::to_string(i) + ".jpg"), held.url("/"));
        for (int i = 0; i < 2; ++i)
            steps.waitPicture(other.url("/o" + std::to_string(i) + ".jpg"), other.url("/"));

        steps.scheduler.fillSlots();
        // The other host's pictures are fetched while the held host's wait
        // at the gate: one busy host does not hold the crawl up.
        ASSERT_TRUE(waitFor(
            [&] { return gate.held() == c.atOnce && other.asked().size() == 2 && steps.fetch.busyCount() == c.atOnce; },
            15000));
        EXPECT_EQ(steps.fetch.busyCount(), c.atOnce);
        EXPECT_EQ(steps.store.tables().pictures.size(), 5);

        gate.open();
        ASSERT_TRUE(waitFor([&] { return !steps.display.ended.isEmpty(); }, 15000));
        EXPECT_EQ(held.asked().size(), std::size_t(5));
        EXPECT_EQ(held.mostAtOnce(), c.atOnce);
        EXPECT_TRUE(steps.waitingPictureUrls().isEmpty());
    }
}

TEST(Politeness, RequestsToOneHostStartTheDelayApartByTheServersClock)
{
    CountingSite site;
    CrawlSteps steps;
    steps.parameters.slotCount = 4;
    steps.parameters.hostDelay = 200;
    startRun(steps);
    for (int i = 0; i < 4; ++i)
        steps.waitPicture(site.url("/p" + std::to_string(i) + ".jpg"), site.url("/"));

    steps.scheduler.fillSlots();
    ASSERT_TRUE(waitFor([&] { return !steps.display.ended.isEmpty(); }, 15000));

    const auto asked = site.asked();
    ASSERT_EQ(asked.size(), std::size_t(4));
    for (std::size_t i = 1; i < asked.size(); ++i)
        EXPECT_GE(msBetween(asked[i - 1].at, asked[i].at), 200 - kLoopbackJitterMs) << "request " << i;
    EXPECT_TRUE(steps.waitingPictureUrls().isEmpty());
}

TEST(Politeness, AServerThatAsksForARestIsLeftAloneThatLongThenItsRecordIsFetched)
{
    struct Case
    {
        const char *name;
        int status;
        bool dateForm;
    };
    const Case cases[] = {
        {"429 with seconds", 429, false},
        {"503 with a date", 503, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CountingSite site;
        std::atomic<bool> refused{false};
        Clock::time_point earliest;
        site.answer([&](const std::string &path, httplib::Response &response) {
            if (path != "/a1.jpg" || refused.exchange(true))
                return false;
            response.status = c.status;
            if (c.dateForm) {
                // Whole seconds: the rest ends between one and two seconds on.
                const QDateTime due = QDateTime::currentDateTimeUtc().addSecs(2);
                response.set_header(
                    "Retry-After",
                    QLocale::c().toString(due, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toStdString());
            } else {
                response.set_header("Retry-After", "1");
            }
            earliest = Clock::now() + std::chrono::seconds(1);
            return true;
        });
        CrawlSteps steps;
        // One slot: without the host's rest its other picture would go at once.
        steps.parameters.slotCount = 1;
        startRun(steps);
        steps.scheduler.setRestPlan({0, 0}); // the record's own rest is the server's
        steps.waitPicture(site.url("/a1.jpg"), site.url("/"));
        steps.waitPicture(site.url("/a2.jpg"), site.url("/"));

        steps.scheduler.fillSlots();
        ASSERT_TRUE(waitFor([&] { return !steps.display.ended.isEmpty(); }, 15000));

        const auto asked = site.asked();
        ASSERT_EQ(site.askedPaths(), (std::vector<std::string>{"/a1.jpg", "/a2.jpg", "/a1.jpg"}));
        for (std::size_t i = 1; i < asked.size(); ++i)
            EXPECT_GE(msBetween(earliest, asked[i].at), -kLoopbackJitterMs) << "request " << i;
        EXPECT_EQ(steps.store.tables().saved.size(), 2);
        EXPECT_TRUE(steps.store.tables().failures.isEmpty());
    }
}

TEST(Politeness, RobotsTxtIsReadFirstAndDisallowedAddressesAreSkipped)
{
    struct Case
    {
        const char *name;
        bool robots;
        int robotsStatus;
        std::vector<std::string> fetched; // pictures, in the order asked
    };
    const std::vector<std::string> all{"/private/no.jpg", "/private/ok.jpg", "/pub.jpg"};
    const Case cases[] = {
        {"rules obeyed", true, 200, {"/private/ok.jpg", "/pub.jpg"}},
        {"a missing robots.txt allows all", true, 404, all},
        {"a server error on robots.txt allows all", true, 500, all},
        {"off by default: never asked", false, 200, all},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CountingSite site;
        site.answer([&](const std::string &path, httplib::Response &response) {
            if (path != "/robots.txt")
                return false;
            response.status = c.robotsStatus;
            response.set_content("User-agent: *\nDisallow: /private/\nAllow: /private/ok.jpg\n", "text/plain");
            return true;
        });
        CrawlSteps steps;
        steps.parameters.slotCount = 1;
        steps.parameters.robots = c.robots;
        startRun(steps);
        for (const std::string &path : all)
            steps.waitPicture(site.url(path), site.url("/"));

        steps.scheduler.fillSlots();
        ASSERT_TRUE(waitFor([&] { return !steps.display.ended.isEmpty(); }, 15000));

        std::vector<std::string> expected = c.fetched;
        if (c.robots)
            expected.insert(expected.begin(), "/robots.txt");
        EXPECT_EQ(site.askedPaths(), expected);
        EXPECT_TRUE(steps.waitingPictureUrls().isEmpty());
        if (c.robots) {
            // Asked as every other request is.
            EXPECT_EQ(site.server().seen().front().headers["User-Agent"], steps.system.agent.toStdString());
        }
        if (c.fetched.size() < all.size()) {
            EXPECT_EQ(
                steps.store.tables().failures,
                (QList<FailedAddress>{{site.url("/private/no.jpg"), QStringLiteral("skipped: robots.txt disallows it"),
                                       AddressEnd::Skipped}}));
            EXPECT_EQ(steps.counters.values().addressesSkipped, 1);
        }
    }
}

TEST(Politeness, RobotsTxtIsARequestOfItsHostSoTheStartAddressWaitsTheDelayAfterIt)
{
    CountingSite site;
    site.answer([](const std::string &path, httplib::Response &response) {
        if (path != "/robots.txt")
            return false;
        response.set_content("User-agent: *\nDisallow: /private/\n", "text/plain");
        return true;
    });
    CrawlSteps steps;
    steps.parameters.slotCount = 2;
    steps.parameters.hostSlots = 1;
    steps.parameters.hostDelay = 500;
    steps.parameters.robots = true;
    startRun(steps);

    // Forbidden by the file, but the start address is the user's choice.
    FoundLink start;
    start.url = site.url("/private/start.jpg");
    start.kind = UrlJpeg;
    steps.scheduler.startFirstRequest(start.url, [&] {
        steps.fetch.startFetch(fetchRequestOf(decodeLinkRecord(encodeLinkRecord(start))),
                               steps.fetch.takeFreeSlot(true), 1);
    });
    // Waiting for the delay, the run is not over.
    EXPECT_TRUE(steps.scheduler.waitingForAHost());
    ASSERT_TRUE(waitFor([&] { return !steps.display.ended.isEmpty(); }, 15000));

    const auto asked = site.asked();
    ASSERT_EQ(site.askedPaths(), (std::vector<std::string>{"/robots.txt", "/private/start.jpg"}));
    EXPECT_GE(msBetween(asked[0].at, asked[1].at), 500 - kLoopbackJitterMs);
    EXPECT_EQ(steps.store.tables().saved.size(), 1);
}
