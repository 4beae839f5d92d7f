// The crawl's steps with the scripts option: a page the renderer cannot give
// is read as the server sent it, and the crawl goes on.
#include "crawlsteps.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(ScriptedCrawl, APageThatTakesMemoryWithoutEndIsReadAsServedAndItsPicturesAreStillFetched)
{
    CrawlSteps steps;
    steps.site.answerAtOnce("/hungry.html", R"(<html><body><img src="static.jpg"><script>
const kept = [];
setInterval(() => {
  for (let i = 0; i < 8; ++i) { const block = new Uint8Array(32 << 20); block.fill(1); kept.push(block); }
}, 20);
</script></body></html>)",
                            "text/html");
    steps.parameters.scripts = true;
    PageRenderer::Bounds bounds;
    bounds.memoryBytes = qint64(900) << 20;
    steps.scripted.setBounds(20000, bounds);
    steps.beginRunning();
    steps.fetch.onRequestDone([&](int slot, HttpClient *client) { steps.scheduler.slotRequestDone(slot, client); });
    steps.startRequest("/hungry.html", 1);

    // The memory bound ends the rendering, well before its time bound.
    ASSERT_TRUE(waitFor([&] { return !steps.display.addressEnds.isEmpty(); }, 30000));
    const AddressEndReport &report = steps.display.addressEnds.first();
    EXPECT_EQ(report.end, AddressEndReport::End::Unrendered);
    EXPECT_FALSE(report.picture);
    EXPECT_EQ(report.address, steps.site.url("/hungry.html"));
    EXPECT_TRUE(report.reason.contains(QLatin1String("memory"))) << qPrintable(report.reason);
    // While the engine had the page the status said so, not "downloading".
    const QStringList statuses = steps.display.statusTexts();
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(), [](const QString &status) {
        return status.startsWith(QLatin1String("Rendering page ")) && status.contains(QLatin1String("/hungry.html"));
    })) << qPrintable(statuses.join(QLatin1Char('\n')));
    // The served page was read: its picture is fetched by the crawl.
    ASSERT_TRUE(waitFor([&] { return steps.slotAddresses().contains(steps.site.url("/static.jpg")); }, 15000));
    steps.site.open();
    ASSERT_TRUE(waitFor([&] { return !steps.display.ended.isEmpty(); }, 15000));
    EXPECT_FALSE(steps.state.phase.running());
}

} // namespace
