/*
 * End-to-end tests that drive a TestProgram, which wraps a Controller, against a local
 * FixtureSite, then check saved files, counters, history entries, store contents and the prompts
 * the program raised. Each test builds its own Sandbox and site, registers pages and pictures,
 * starts the site and then creates the program. Site gates (hold, release, held) together with
 * waitFor freeze requests in flight, so the state of a running search can be observed at a known
 * moment. program.waitIdle marks the point after which a run's results are checked.
 * ControllerTestAccess reaches the store, fetch slots, parameters and history directly, and
 * answers to prompts are queued before the call that asks.
 */
#include "search/controller/controller.h"
#include "search/steps/crawlcounters.h"
#include "search/views/storedsearch.h"
#include "support/controllertestaccess.h"
#include "fixturesite.h"
#include "html/linkrecord.h"
#include "platform/secretstore.h"
#include "settings/passwordvault.h"
#include "support/sandbox.h"
#include "support/filesizelimit.h"
#include "support/fixturepictures.h"
#include "support/picturefiles.h"
#include "support/gate.h"
#include "support/readonlyfolder.h"
#include "support/testprogram.h"
#include "support/waitfor.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {
// Web names, and one folder for every search, as an older settings file has it.
const TestProgram::Options kOlderSettings{.webNames = true, .sharedSubfolder = QStringLiteral("mypic")};

// The start page of a three-level chain: two pictures of its own plus a link to page2, which in
// turn links to page3.
const std::string kCatsPage = "<html><head><title>Cats</title></head><body>"
                              "<img src=\"a.jpg\"><img src=\"b.png\"><a href=\"page2.html\">next</a></body></html>";

// Builds the chain / → page2 → page3, with one new picture on each of the deeper pages. d.jpg can
// only be reached from page3, so whether it is saved shows how deep the crawl went.
void addCatsSite(FixtureSite &site)
{
    site.page("/", kCatsPage);
    site.page("/page2.html", "<html><body><img src=\"c.jpg\"><a href=\"page3.html\">deeper</a></body></html>");
    site.page("/page3.html", "<html><body><img src=\"d.jpg\"></body></html>");
    site.jpeg("/a.jpg");
    site.png("/b.png");
    site.jpeg("/c.jpg");
    site.jpeg("/d.jpg");
}
} // namespace

// Covers one plain run with the default rules: what is saved, the counters and status text, the
// caption, the history entry and its icon, the store file named after the page title, and the
// history file's exact bytes. A second run of the same page then checks that it gets a name of its
// own.
TEST(Crawl, savesWhatTheRulesAdmitAndNamesTheSearchAfterItsTitle)
{
    Sandbox sandbox;
    FixtureSite site;
    addCatsSite(site);
    site.start();
    TestProgram program(sandbox, kOlderSettings);

    // getAnyPictures is passed as the command, so this run is an any-picture search, which the
    // icon check below expects.
    program.start(&Controller::getAnyPictures, site.url("/"));
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.savedFiles(), (QStringList{"a.jpg", "b.png", "c.jpg"}));
    // page3 is one link past page2, and the test expects it never to be requested. That keeps
    // d.jpg out of the saved list.
    EXPECT_EQ(site.hits("/page3.html"), 0); // beyond the depth of 2
    const SearchCounts &counts = program.controller.counts();
    EXPECT_EQ(counts.picturesSaved, 3);
    EXPECT_EQ(counts.picturesFailed, 0);
    EXPECT_EQ(counts.picturesWaiting, 0);
    // The figure after the arrow is 3 here, the same as picturesSaved above; the exact string is
    // compared as the window shows it.
    EXPECT_EQ(program.controller.countersText(), QStringLiteral("0:0->3:0"));
    EXPECT_EQ(program.controller.statusText(), QStringLiteral("Finished: 3 saved in %1/").arg(program.pictureFolder()));
    EXPECT_EQ(program.controller.caption(), QStringLiteral("Cats \u2014 Lumora"));
    EXPECT_EQ(program.searchNames(), QStringList{"Cats"});
    // The icon depends on both the kind of search and how it ended; a finished any-picture search
    // is expected here.
    EXPECT_EQ(program.iconOf(0), searchHistoryIcon(SearchKind::AnyPicture, SearchFinished));
    EXPECT_TRUE(program.prompts.warnings.isEmpty()) << program.prompts.warnings.join('\n').toStdString();

    const QString mysearch = program.controller.workspace().mysearchFolder;
    EXPECT_TRUE(QFile::exists(mysearch + "Cats.dat"));
    EXPECT_FALSE(QFile::exists(mysearch + "None.dat"));
    EXPECT_EQ(sandbox.readFile("data/Brackwell/Lumora/srl/mysearch/his.dat"), "14\r\nCats\r\n");

    // The store is reached through ControllerTestAccess because its rows are not exposed by the
    // controller. pairAt(0) is compared byte for byte with the start address followed by a fixed
    // suffix.
    SearchStore &store = ControllerTestAccess::searchStore(program.controller);
    ASSERT_EQ(store.pictureCount(), 3);
    EXPECT_EQ(store.pairAt(0).value(), site.url("/") + "*#bbb.html|");
    EXPECT_TRUE(store.loadParameterRecord().has_value());
    // Nothing is left waiting after a finished run, so Continue has nothing to resume. Get Big
    // Pictures stays off because this was not a thumbnails search; the thumbnails test expects it
    // on.
    EXPECT_FALSE(program.controller.commandStates().continueEnabled);
    EXPECT_FALSE(program.controller.commandStates().getBigPicturesEnabled);

    // The same page again is a search of its own.
    program.start(&Controller::getAnyPictures, site.url("/"));
    // The second run has to be awaited before the names are read. Otherwise the history could
    // still lack its entry.
    ASSERT_TRUE(program.waitIdle());
    // Same title, so the second search is named "Cats(2)". Its files share the older settings'
    // single "mypic" folder, so a.jpg is saved under the name "a(2).jpg".
    EXPECT_EQ(program.searchNames(), (QStringList{"Cats", "Cats(2)"}));
    EXPECT_TRUE(program.savedFiles().contains(QStringLiteral("a(2).jpg")));
}

// Pages whose title is missing, or contains only a non-breaking space, are named after the host
// and the last path segment. A trailing slash still yields "summer", the root yields only the
// host, and a repeat of the same address gets "(2)".
TEST(Crawl, searchNamesForPagesWithoutAUsableTitle)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/untitled.html", "<html><body>nothing</body></html>");
    site.page("/empty.html", "<html><head><title> &nbsp;</title></head><body>nothing</body></html>");
    site.page("/albums/summer/", "<html><body>nothing</body></html>");
    site.page("/", "<html><body>nothing</body></html>");
    site.start();
    TestProgram program(sandbox, kOlderSettings);

    // Named after its address: the host and the last segment of the path
    // (none for the site's root), never a stand-in counted up in an empty
    // history.
    for (const char *path : {"/untitled.html", "/empty.html", "/albums/summer/", "/", "/untitled.html"}) {
        // Each run is started and waited out in turn, so the next start never finds a search still
        // running.
        program.start(&Controller::getAnyPictures, site.url(path));
        ASSERT_TRUE(program.waitIdle());
    }
    EXPECT_EQ(program.searchNames(),
              (QStringList{"127.0.0.1 untitled.html", "127.0.0.1 empty.html", "127.0.0.1 summer", "127.0.0.1",
                           "127.0.0.1 untitled.html(2)"}));
}

// With four slots, checks which requests the scheduler puts into each slot, for picturesFirst both
// on and off. It then checks that Stop returns every running request to the waiting lists. Each
// pass of the loop uses a fresh sandbox and site, so the two settings cannot influence each other.
TEST(Crawl, picturesTakeFreeSlotsBeforePagesUnlessPagesKeepMoving)
{
    for (const bool picturesFirst : {true, false}) {
        Sandbox sandbox;
        FixtureSite site;
        std::string html = "<html><head><title>Grid</title></head><body>";
        // The pictures are listed from p9 down to p0. Because the expected slots hold p0 to p3,
        // this shows that fetch order is chosen by the scheduler and not taken from the page.
        for (int i = 9; i >= 0; --i) // the page order is not the fetch order
            html += "<img src=\"p" + std::to_string(i) + ".jpg\">";
        html += "<a href=\"q1.html\">1</a><a href=\"q2.html\">2</a><a href=\"q3.html\">3</a></body></html>";
        site.page("/", html);
        for (int i = 0; i < 10; ++i)
            site.jpeg("/p" + std::to_string(i) + ".jpg");
        for (int i = 1; i <= 3; ++i)
            site.page("/q" + std::to_string(i) + ".html", "<html><body>q</body></html>");
        // Nothing answers until the test is done with the slots, so what
        // they hold is what the scheduler chose, not what happened to finish.
        site.hold("/p");
        site.hold("/q");
        site.start();

        TestProgram program(sandbox, kOlderSettings);
        // Each changeParameters call changes one field; slotCount = 4 is what lets exactly four
        // requests be in flight below.
        program.changeParameters([&](SearchParameters &p) { p.slotCount = 4; });
        program.changeParameters([&](SearchParameters &p) { p.picturesFirst = picturesFirst; });
        program.start(&Controller::getAnyPictures, site.url("/"));
        FetchSlots &fetch = ControllerTestAccess::fetchSlots(program.controller);
        // Slots are read only once all four are busy; an earlier read could see a slot still
        // empty.
        ASSERT_TRUE(waitFor([&] { return fetch.activeClients().size() == 4; }, 15000));

        // Row 0 is for picturesFirst and row 1 for pages first. With pages first, q1.html takes
        // slot 1 and the pictures fill slots 2 to 4 from p0. Slots are numbered from 1, hence the
        // slot - 1 index.
        const QByteArray expected[2][4] = {
            {site.url("/p0.jpg"), site.url("/p1.jpg"), site.url("/p2.jpg"), site.url("/p3.jpg")},
            {site.url("/q1.html"), site.url("/p0.jpg"), site.url("/p1.jpg"), site.url("/p2.jpg")},
        };
        for (int slot = 1; slot <= 4; ++slot) {
            HttpClient *client = fetch.clientOfSlot(slot);
            // A null client means the slot is empty, and the address check below would then
            // dereference null, so ASSERT ends this pass early.
            ASSERT_NE(client, nullptr) << slot;
            EXPECT_EQ(client->address(), expected[picturesFirst ? 0 : 1][slot - 1]) << "slot " << slot;
        }

        // Stop puts the running requests back; nothing is lost.
        program.controller.stopSearch();
        EXPECT_FALSE(program.controller.state().phase.running());
        SearchStore &store = ControllerTestAccess::searchStore(program.controller);
        // All 10 pictures and 3 pages are waiting again: none finished because of the holds, and
        // the four in flight were put back when the search stopped.
        EXPECT_EQ(store.waitingPictureCount(), 10);
        EXPECT_EQ(store.waitingPageCount(), 3);
        // A stopped search has its own icon, and Continue is enabled because work is still
        // waiting.
        EXPECT_EQ(program.iconOf(0), searchHistoryIcon(SearchKind::AnyPicture, SearchStopped));
        EXPECT_TRUE(program.controller.commandStates().continueEnabled);
        // The window's waiting counter agrees with the store's count of 10.
        EXPECT_EQ(program.controller.counts().picturesWaiting, 10);
    }
}

// A first program is stopped while one picture is in flight. A second program on the same sandbox
// then reopens the search and continues it, and the test expects every picture exactly once with a
// balanced ledger.
TEST(Crawl, aStoppedSearchContinuesAfterARestartWithoutLosingOrRepeatingPictures)
{
    Sandbox sandbox;
    FixtureSite site;
    std::string html = "<html><head><title>Grid</title></head><body>";
    for (int i = 0; i < 8; ++i)
        html += "<img src=\"p" + std::to_string(i) + ".jpg\">";
    html += "<a href=\"more.html\">more</a></body></html>";
    site.page("/", html);
    site.page("/more.html", "<html><body><img src=\"m.png\"></body></html>");
    for (int i = 0; i < 8; ++i)
        site.jpeg("/p" + std::to_string(i) + ".jpg");
    site.png("/m.png");
    // Two pictures come in; the others wait at the server until the first
    // program has been stopped with one of them in flight.
    site.hold("/p", 2);
    site.start();

    {
        // The first program lives in its own block, so it is destroyed before the second one opens
        // the same sandbox. The stores are one program's at a time.
        TestProgram first(sandbox, kOlderSettings);
        first.changeParameters([&](SearchParameters &p) { p.slotCount = 2; });
        first.start(&Controller::getAnyPictures, site.url("/"));
        // Waits until at least two pictures are saved and at least one request sits at the held
        // gate. The stop below then catches a picture in flight.
        ASSERT_TRUE(waitFor([&] { return first.controller.counts().picturesSaved >= 2 && site.held("/p") >= 1; }));
        first.controller.stopSearch();
        ASSERT_FALSE(first.controller.state().phase.running());
        // Fewer than nine files shows the first program did not finish all 8 pictures plus m.png
        // before it was stopped.
        EXPECT_LT(first.savedFiles().size(), 9);
    }
    // The gate opens only after the first program is gone, so the held request never completed
    // under it.
    site.release("/p");

    TestProgram second(sandbox, kOlderSettings);
    ASSERT_EQ(second.searchNames(), QStringList{"Grid"});
    EXPECT_EQ(second.iconOf(0), searchHistoryIcon(SearchKind::AnyPicture, SearchStopped));
    // The stopped search is opened through the history commands, the same path a user's click
    // takes. Continue is only enabled after that.
    ControllerTestAccess::searchHistoryCommands(second.controller)
        .selectAndOpen(second.controller.searchHistory().searchAt(0));
    EXPECT_TRUE(second.controller.commandStates().continueEnabled);
    second.controller.continueSearch();
    ASSERT_TRUE(second.waitIdle());

    QStringList expected;
    for (int i = 0; i < 8; ++i)
        expected << QStringLiteral("p%1.jpg").arg(i);
    expected << QStringLiteral("m.png");
    expected.sort();
    // The nine names are sorted to match savedFiles. A name with "(2)" would mean a picture saved
    // before the stop was fetched and saved again.
    EXPECT_EQ(second.savedFiles(), expected); // no p0(2).jpg: nothing saved twice
    EXPECT_EQ(second.controller.openSearchView().pictureCount(), 9);
    EXPECT_EQ(second.controller.counts().picturesSaved, 9);
    EXPECT_EQ(second.iconOf(0), searchHistoryIcon(SearchKind::AnyPicture, SearchFinished));
    // balanced() checks the store's ledger of found and ended addresses after the two programs'
    // runs.
    EXPECT_TRUE(ControllerTestAccess::searchStore(second.controller).ledger().balanced());
}

// For a full disk and for a picture folder that refuses writes, the test expects the search to
// stop with Continue enabled, no failures counted, and a warning naming the folder or the store.
// Continue, once the fault is lifted, must then finish all six pictures.
TEST(Crawl, aFullDiskOrARefusedFolderStopsTheSearchAndContinueFinishesItOnceItIsGone)
{
    // Before, every waiting picture failed in turn, about a thousand a
    // second, and the search ended "finished" with nothing saved.
    enum class Fault
    {
        FullDisk,
        ReadOnlyFolder
    };
    for (const Fault fault : {Fault::FullDisk, Fault::ReadOnlyFolder}) {
        SCOPED_TRACE(fault == Fault::FullDisk ? "full disk" : "read-only picture folder");
        Sandbox sandbox;
        FixtureSite site;
        std::string html = "<html><head><title>Grid</title></head><body>";
        for (int i = 0; i < 6; ++i)
            html += "<img src=\"p" + std::to_string(i) + ".jpg\">";
        html += "</body></html>";
        site.page("/", html);
        for (int i = 0; i < 6; ++i)
            site.jpeg("/p" + std::to_string(i) + ".jpg");
        site.hold("/p");
        site.start();

        TestProgram program(sandbox, kOlderSettings);
        program.changeParameters([&](SearchParameters &p) { p.slotCount = 2; });
        program.start(&Controller::getAnyPictures, site.url("/"));
        ASSERT_TRUE(waitFor([&] { return site.held("/p") >= 1; }));
        {
            // Only one of the two optionals is filled, and leaving the block destroys it, which
            // lifts the fault before Continue is pressed.
            std::optional<FileSizeLimit> full;
            std::optional<ReadOnlyFolder> readOnly;
            if (fault == Fault::FullDisk) {
                full.emplace(100);
                // active() is asserted so that a sandbox where the fault cannot be set up stops
                // the test here, instead of letting the later checks run without a fault.
                ASSERT_TRUE(full->active());
            } else {
                readOnly.emplace(program.pictureFolder());
                ASSERT_TRUE(readOnly->active());
            }
            // The gate opens inside the block, so the pictures arrive and are written while the
            // fault is in force.
            site.release("/p");
            // Waiting for idle inside the block means the search must stop under the fault.
            // Leaving the block first would let the pictures be written normally.
            ASSERT_TRUE(program.waitIdle());
        }
        EXPECT_TRUE(program.controller.commandStates().continueEnabled);
        // Zero failures means the fault stopped the search instead of being charged to each
        // waiting picture in turn.
        EXPECT_EQ(program.controller.counts().picturesFailed, 0);
        ASSERT_FALSE(program.prompts.warnings.isEmpty());
        const QString told = program.prompts.warnings.first();
        // Either the picture folder or the store file may be the first thing that cannot be
        // written, so either name is accepted.
        EXPECT_TRUE(told.contains(program.pictureFolder()) || told.contains(QStringLiteral("Grid.dat")))
            << told.toStdString();
        EXPECT_EQ(program.iconOf(0), searchHistoryIcon(SearchKind::AnyPicture, SearchStopped));

        // Run after the fault is gone: all six must be saved, with the icon back to finished.
        program.controller.continueSearch();
        ASSERT_TRUE(program.waitIdle());
        EXPECT_EQ(program.savedFiles().size(), 6) << program.savedFiles().join(' ').toStdString();
        EXPECT_EQ(program.controller.openSearchView().pictureCount(), 6);
        EXPECT_EQ(program.controller.counts().picturesFailed, 0);
        EXPECT_EQ(program.iconOf(0), searchHistoryIcon(SearchKind::AnyPicture, SearchFinished));
    }
}

// A large picture is written to its file as it arrives: a disk that takes
// no more of it stops the search as one that refuses a whole picture does,
// and leaves nothing in the folder, not even a nameless part.
TEST(Crawl, aFullDiskStopsTheSearchAlsoForAPictureWrittenAsItArrives)
{
    // Same as the previous fault test, but for a picture large enough to be written while it
    // arrives. The limit is hit partway through the file, and afterwards nothing may be left in
    // the folder.
    Sandbox sandbox;
    FixtureSite site;
    site.page("/", "<html><head><title>Big</title></head><body><img src=\"big.jpg\"></body></html>");
    // Past the size from which the transport writes a picture to its file:
    // application segments after the start marker, which decoders skip.
    const QByteArray seed = site.jpeg("/seed.jpg");
    // The seed's first two bytes start the file, then padding segments are added until the size
    // reaches 2 MiB, and the rest of the seed follows. Each pass adds 4 + 0xffff − 2 = 65537
    // bytes, so 32 passes take it from 2 bytes to 2097186, just past 2097152.
    QByteArray big = seed.left(2);
    while (big.size() < 2 * 1024 * 1024)
        big += QByteArray::fromHex("ffefffff") + QByteArray(0xffff - 2, 'a');
    big += seed.mid(2);
    site.file("/big.jpg", "image/jpeg", big);
    site.hold("/big");
    site.start();

    TestProgram program(sandbox, kOlderSettings);
    program.start(&Controller::getAnyPictures, site.url("/"));
    ASSERT_TRUE(waitFor([&] { return site.held("/big") >= 1; }));
    {
        // A 512 KiB limit lies well below the 2 MiB picture, so the limit is reached while the
        // body is still arriving.
        FileSizeLimit full(512 * 1024);
        ASSERT_TRUE(full.active());
        site.release("/big");
        ASSERT_TRUE(program.waitIdle());
    }
    EXPECT_TRUE(program.controller.commandStates().continueEnabled);
    EXPECT_EQ(program.controller.counts().picturesFailed, 0);
    ASSERT_FALSE(program.prompts.warnings.isEmpty());
    const QString told = program.prompts.warnings.first();
    // The warning is expected to give the full path of the picture that could not be written.
    EXPECT_TRUE(told.contains(program.pictureFolder() + QStringLiteral("/big.jpg"))) << told.toStdString();
    // Hidden files are listed too, so a leftover part file with a dot name would also make this
    // fail.
    EXPECT_TRUE(QDir(program.pictureFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    program.controller.continueSearch();
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.savedFiles(), QStringList{"big.jpg"});
    QFile saved(program.pictureFolder() + QStringLiteral("/big.jpg"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // After Continue, the saved file must equal the padded bytes exactly, so nothing from the
    // cut-off attempt is mixed in.
    EXPECT_EQ(saved.readAll(), big);
}

// Each failed page or picture is kept with its address and a reason: a body that is not a picture,
// and a 404 for a missing picture or page.
TEST(Crawl, whyAPageOrAPictureFailedIsKeptWithItsAddress)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/",
              "<html><head><title>Broken</title></head><body><img src=\"a.jpg\"><img src=\"fake.jpg\">"
              "<img src=\"missing.jpg\"><a href=\"gone.html\">gone</a></body></html>");
    site.jpeg("/a.jpg");
    site.file("/fake.jpg", "image/jpeg", "no picture here");
    site.start();
    TestProgram program(sandbox, kOlderSettings);
    program.start(&Controller::getAnyPictures, site.url("/"));
    ASSERT_TRUE(program.waitIdle());

    QList<FailedAddress> failures = program.controller.openSearchView().failures();
    // Slots finish in any order, so failures are sorted by address before the list is compared.
    std::sort(failures.begin(), failures.end(),
              [](const FailedAddress &a, const FailedAddress &b) { return a.url < b.url; });
    EXPECT_EQ(failures,
              (QList<FailedAddress>{{site.url("/fake.jpg"), QStringLiteral("not a picture")},
                                    {site.url("/gone.html"), QStringLiteral("HTTP status 404 Not Found")},
                                    {site.url("/missing.jpg"), QStringLiteral("HTTP status 404 Not Found")}}));
    EXPECT_EQ(program.savedFiles(), QStringList{"a.jpg"});
}

// Every address found ends exactly once: saved, failed or refused by size. The store's ledger must
// balance, and the window counters are derived from the ledger's rows. Each picture is linked from
// several pages but may be fetched only once.
TEST(Crawl, everyAddressFoundEndsOnceInTheLedgerAndTheCountersAreItsRows)
{
    // Before, a refused picture was fetched again from every page linking
    // it, refusals were listed but not counted, the last request's refusal
    // was neither, and failed pages were listed but not counted.
    Sandbox sandbox;
    FixtureSite site;
    // These three pictures appear on the start page and on p1, p2 and p3, which is why the hit
    // checks below can show whether repeats were fetched again.
    const std::string links = "<img src=\"a.png\"><img src=\"huge.jpg\"><img src=\"missing.jpg\">";
    site.page("/",
              "<html><head><title>Ledger</title></head><body>" + links
                  + "<a href=\"p1.html\">1</a><a href=\"p2.html\">2</a><a href=\"gone.html\">x</a></body></html>");
    site.page("/p1.html", "<html><body>" + links + "<a href=\"p3.html\">3</a></body></html>");
    site.page("/p2.html", "<html><body>" + links + "<img src=\"b.png\"></body></html>");
    // The last page read; its one new picture, refused, is the run's last request.
    site.page("/p3.html", "<html><body>" + links + "<img src=\"zz-huge.jpg\"></body></html>");
    site.png("/a.png", 8, 8);
    site.png("/b.png", 9, 9);
    site.jpeg("/huge.jpg", 400, 400);
    site.jpeg("/zz-huge.jpg", 400, 400);
    site.start();
    TestProgram program(sandbox, kOlderSettings);
    SearchParameters &parameters = ControllerTestAccess::searchParameters(program.controller);
    // With a limit of 1 KB, the 400x400 JPEGs are refused by size, while the small 8x8 and 9x9
    // PNGs pass.
    parameters.maxPictureSize = 1; // at most 1 KB
    // One slot makes requests run one after another, so p3 is read last and zz-huge.jpg is the
    // run's final request.
    parameters.slotCount = 1;
    // A maximum level of 4 is enough to reach p3, which is linked only from p1.
    parameters.maxLevel = 4;
    program.start(&Controller::getAnyPictures, site.url("/"));
    ASSERT_TRUE(program.waitIdle());

    // One address, one fetch.
    for (const char *path : {"/huge.jpg", "/missing.jpg", "/zz-huge.jpg", "/a.png"})
        EXPECT_EQ(site.hits(path), 1) << path;
    EXPECT_EQ(program.savedFiles(), (QStringList{"a.png", "b.png"}));

    SearchStore &store = ControllerTestAccess::searchStore(program.controller);
    QList<FailedAddress> rows = store.failures();
    std::sort(rows.begin(), rows.end(), [](const FailedAddress &a, const FailedAddress &b) { return a.url < b.url; });
    // Four rows: gone.html and missing.jpg failed, and huge.jpg and zz-huge.jpg were refused by
    // size. Sorted by address, gone comes first and zz last.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].url, site.url("/gone.html"));
    EXPECT_EQ(rows[0].kind, AddressEnd::Failed);
    EXPECT_EQ(rows[1].url, site.url("/huge.jpg"));
    EXPECT_EQ(rows[1].kind, AddressEnd::RefusedBySize);
    EXPECT_EQ(rows[2].url, site.url("/missing.jpg"));
    EXPECT_EQ(rows[2].kind, AddressEnd::Failed);
    EXPECT_EQ(rows[3].url, site.url("/zz-huge.jpg"));
    EXPECT_EQ(rows[3].kind, AddressEnd::RefusedBySize);

    // The counters are the store's rows, live and as read back.
    const LedgerFigures ledger = store.ledger();
    EXPECT_TRUE(ledger.balanced()) << ledger.found << " found, " << ledger.ended() << " ended, " << ledger.waiting()
                                   << " waiting";
    // 10 found: pages /, p1, p2, p3 and gone.html, and pictures a.png, b.png, huge.jpg,
    // missing.jpg and zz-huge.jpg. Ended: 4 pages read + 2 failed + 2 refused + 2 saved = 10, so
    // nothing is left waiting.
    EXPECT_EQ(ledger.found, 10); // 5 pages (the start one too), 5 pictures
    EXPECT_EQ(ledger.pagesRead, 4);
    EXPECT_EQ(ledger.failed, 2);
    EXPECT_EQ(ledger.refusedBySize, 2);
    const SearchCounts live = program.controller.counts();
    // Elapsed seconds are taken from the live counts, so every other field must follow from the
    // ledger and the store's picture count alone.
    EXPECT_EQ(live, CrawlCounters::fromLedger(ledger, store.pictureCount(), live.elapsedSeconds));
    // The window's progress: every address found, every one ended.
    EXPECT_EQ(live.addressesFound(), ledger.found);
    EXPECT_EQ(live.addressesEnded(), ledger.found);
    // The 2 after the arrow is the saved count here, and the refused suffix carries the two size
    // refusals.
    EXPECT_EQ(program.controller.countersText(), QStringLiteral("0:0->2:2 refused:2"));
    const QString path = store.path();
    // The store is closed first because summaryOf opens the same file, and a store is held by one
    // program at a time.
    store.closeSearchStore(); // one program at a time holds a store
    const std::optional<StoredSearch::Summary> summary = StoredSearch::summaryOf(path);
    ASSERT_TRUE(summary);
    // The counters text read back from the closed store must equal the live text.
    EXPECT_EQ(summary->counters, program.controller.countersText());
}

// A picture whose intake worker is blocked while the search is stopped must be put back as
// waiting, leave no file behind, and be saved once the search is continued.
TEST(Crawl, aPictureStoppedWhileItsIntakeWorksIsPutBackAndLeavesNoFile)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/", "<html><head><title>One</title></head><body><img src=\"a.jpg\"></body></html>");
    site.jpeg("/a.jpg");
    site.start();
    // The worker taking a.jpg in waits inside the clock until the search
    // has been stopped.
    Gate intake;
    TestProgram program(sandbox, kOlderSettings);
    // The guard is declared after the program, so it is destroyed first and opens the gate before
    // the program's destructor waits for its workers. An assertion that ends the test early would
    // otherwise leave a worker blocked forever.
    const auto openAtEnd = qScopeGuard([&] { intake.open(); }); // before the program waits for its workers
    // Time-stamped names make intake read the clock, and the clock is where the worker is made to
    // wait.
    program.changeParameters([&](SearchParameters &p) { p.timeStampedNames = true; }); // intake reads the clock
    // The replacement clock blocks at the gate and then returns a fixed time, so the worker stops
    // at a known point inside intake.
    ControllerTestAccess::intake(program.controller).setClock([&] {
        intake.pass();
        return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    });
    program.start(&Controller::getAnyPictures, site.url("/"));
    ASSERT_TRUE(waitFor([&] { return intake.held() == 1; }, 15000));
    // One picture is inside intake, and the search still counts as running because its slot has
    // not been freed.
    EXPECT_EQ(program.controller.picturesInIntake(), 1);
    EXPECT_TRUE(program.controller.state().phase.running()); // the slot is still busy

    // Stop comes before the gate opens, so intake resumes only after the search has been stopped.
    program.controller.stopSearch();
    intake.open();
    // Waits until the worker has left intake; the checks below are only meaningful after that.
    ASSERT_TRUE(waitFor([&] { return program.controller.picturesInIntake() == 0; }));
    EXPECT_TRUE(program.savedFiles().isEmpty()) << program.savedFiles().join(' ').toStdString();
    EXPECT_EQ(program.controller.openSearchView().pictureCount(), 0);
    // The picture is waiting again instead of saved or lost, so Continue has something to fetch.
    EXPECT_EQ(program.controller.openSearchView().waitingPictureCount(), 1);
    EXPECT_EQ(program.controller.counts().picturesSaved, 0);

    program.controller.continueSearch();
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.savedFiles().size(), 1);
    EXPECT_EQ(program.controller.openSearchView().pictureCount(), 1);
    EXPECT_EQ(program.controller.counts().picturesSaved, 1);
}

// With a substring set, the start page is followed only through links whose text matches it. For
// the phrase "big cat", link text split by a comma and a bold tag is expected to match. A phrase
// found nowhere asks a question: No ends the search, while Yes clears the substrings and follows
// every link.
TEST(Crawl, theSubstringPinsTheStartPageToOneLink)
{
    struct Case
    {
        QString phrase;
        QList<bool> answers;
        bool xFetched;
        bool yFetched;
        int questions;
    };
    const Case cases[] = {
        {QStringLiteral("big cat"), {}, true, false, 0},
        {QStringLiteral("zebra"), {false}, false, false, 1}, // No: the search ends there
        {QStringLiteral("zebra"), {true}, true, true, 1}, // Yes: substrings cleared, whole page
    };
    for (const Case &c : cases) {
        Sandbox sandbox;
        FixtureSite site;
        site.page("/",
                  "<html><head><title>Pets</title></head><body><p>see <a href=\"x.html\">big, <b>cat</b></a>"
                  " and <a href=\"y.html\">dog</a></p></body></html>");
        site.page("/x.html", "<html><body><img src=\"x.jpg\"></body></html>");
        site.page("/y.html", "<html><body><img src=\"y.jpg\"></body></html>");
        site.jpeg("/x.jpg");
        site.jpeg("/y.jpg");
        site.start();
        TestProgram program(sandbox, kOlderSettings);
        program.controller.setSubstrings({c.phrase});
        // The answers are queued before the start because the question is asked during the run.
        program.prompts.answers = c.answers;
        program.start(&Controller::getAnyPictures, site.url("/"));
        ASSERT_TRUE(program.waitIdle());
        EXPECT_EQ(site.hits("/x.html") > 0, c.xFetched) << c.phrase.toStdString();
        EXPECT_EQ(site.hits("/y.html") > 0, c.yFetched) << c.phrase.toStdString();
        EXPECT_EQ(program.prompts.questions.size(), c.questions);
        // In every case the search ends as finished, with nothing left for Continue.
        EXPECT_EQ(program.iconOf(0), searchHistoryIcon(SearchKind::AnyPicture, SearchFinished));
        EXPECT_FALSE(program.controller.commandStates().continueEnabled);
    }
}

// Pictures refused by size must give up their slot. With two slots and two oversized pictures, a
// refusal that kept its slot would leave small.png waiting forever.
TEST(Crawl, thePictureSizeGateFreesItsSlot)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/",
              "<html><head><title>Big</title></head><body><img src=\"huge.jpg\"><img src=\"small.png\">"
              "<img src=\"huge2.jpg\"></body></html>");
    site.jpeg("/huge.jpg", 400, 400);
    site.jpeg("/huge2.jpg", 400, 400);
    // The empty body is registered first and then replaced by the PNG on the next line, so the
    // fetched file is the small picture.
    site.file("/small.png", "image/png", QByteArray()); // replaced below by a small one
    site.png("/small.png", 8, 8);
    site.start();
    TestProgram program(sandbox, kOlderSettings);
    program.changeParameters([&](SearchParameters &p) { p.maxPictureSize = 1; }); // at most 1 KB
    program.changeParameters([&](SearchParameters &p) { p.slotCount = 2; });
    program.start(&Controller::getAnyPictures, site.url("/"));
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.savedFiles(), QStringList{"small.png"});
    EXPECT_EQ(program.controller.counts().picturesWaiting, 0);
    // No requests remain running after idle, so both refused pictures left their slots.
    EXPECT_EQ(program.controller.runningRequests(), 0);
}

// A thumbnails search saves each thumbnail paired with the address its link points to. Get Big
// Pictures then fetches the big pictures of ticked thumbnails only, replacing those thumbnails.
// Called before any search, it warns instead.
TEST(Crawl, thumbnailsArePairedAndTheTickedOnesBringTheirBigPictures)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/",
              "<html><head><title>Album</title></head><body>"
              "<a href=\"big1.jpg\"><img src=\"t1.jpg\"></a><a href=\"big2.jpg\"><img src=\"t2.jpg\"></a>"
              "</body></html>");
    site.jpeg("/t1.jpg", 24, 24);
    site.jpeg("/t2.jpg", 24, 24);
    site.jpeg("/big1.jpg", 300, 200);
    site.jpeg("/big2.jpg", 300, 200);
    site.start();
    TestProgram program(sandbox, kOlderSettings);
    SearchParameters &p = ControllerTestAccess::searchParameters(program.controller);
    // Filters below what a thumbnail search needs are set directly; the run must restore them
    // unchanged afterwards.
    p.minPictureSize = 3;
    p.minWidth = 5;

    program.controller.getBigPictures(); // nothing ticked, nothing open
    // Nothing is open and nothing is ticked yet, so the only effect expected is the warning text
    // that SearchCommands builds.
    ASSERT_EQ(program.prompts.warnings, QStringList{SearchCommands::noTickedThumbnailText()});

    program.start(&Controller::getThumbnails, site.url("/"));
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.savedFiles(), (QStringList{"t1.jpg", "t2.jpg"}));
    EXPECT_EQ(p.minPictureSize, 3); // the thumbnail filters are gone again
    EXPECT_EQ(p.minWidth, 5);
    EXPECT_TRUE(program.controller.commandStates().getBigPicturesEnabled);
    SearchStore &store = ControllerTestAccess::searchStore(program.controller);
    ASSERT_EQ(store.pictureCount(), 2);
    // Thumbnails arrive in whatever order their slots finish.
    PictureWithPair first;
    for (const PictureWithPair &row : store.picturesWithPairs())
        if (row.picture.pictureName == QStringLiteral("t1.jpg"))
            first = row;
    // A default-constructed row has id 0, so a non-zero id shows that t1.jpg was found among the
    // rows.
    ASSERT_NE(first.picture.id, 0);
    // The pair row decodes to the link target and to the page where it was found.
    const FoundLink pair = decodeLinkRecord(first.pairRow);
    EXPECT_EQ(pair.url, site.url("/big1.jpg"));
    EXPECT_EQ(pair.pageUrl, site.url("/"));

    // The tick is set on the store directly, by the picture's id.
    store.setPictureChecked(first.picture.id, true);
    program.controller.getBigPictures();
    ASSERT_TRUE(program.waitIdle());
    // The ticked thumbnail made way; the other one stays.
    EXPECT_EQ(program.savedFiles(), (QStringList{"big1.jpg", "t2.jpg"}));
    EXPECT_EQ(site.hits("/big2.jpg"), 0);
    EXPECT_EQ(program.controller.state().searchMode, SearchKind::BigPictures);
    EXPECT_EQ(program.iconOf(0), searchHistoryIcon(SearchKind::BigPictures, SearchFinished));
}

// With capacity 2, a third search drops the oldest one together with its store file. These pages
// hold no pictures, so no question is asked.
TEST(Crawl, aFullHistoryDropsTheOldestSearchAndItsStore)
{
    Sandbox sandbox;
    FixtureSite site;
    const char *titles[] = {"One", "Two", "Three"};
    for (const char *title : titles)
        site.page(std::string("/") + title + ".html",
                  std::string("<html><head><title>") + title + "</title></head><body>x</body></html>");
    site.start();
    TestProgram program(sandbox, kOlderSettings);
    ControllerTestAccess::searchHistory(program.controller).setCapacity(2);
    for (const char *title : titles) {
        program.start(&Controller::getAnyPictures, site.url(std::string("/") + title + ".html"));
        ASSERT_TRUE(program.waitIdle());
    }
    EXPECT_EQ(program.searchNames(), (QStringList{"Two", "Three"}));
    const QString mysearch = program.controller.workspace().mysearchFolder;
    EXPECT_FALSE(QFile::exists(mysearch + "One.dat"));
    EXPECT_TRUE(QFile::exists(mysearch + "Two.dat"));
    EXPECT_TRUE(QFile::exists(mysearch + "Three.dat"));
    // Only Two and Three remain in the history file, in the order they were run.
    EXPECT_EQ(sandbox.readFile("data/Brackwell/Lumora/srl/mysearch/his.dat"), "14\r\nTwo\r\n14\r\nThree\r\n");
}

// A page titled "his" would share its name with the history file, so the search is named "his(2)".
// A new program reads that name back and opens the search with its one picture.
TEST(Crawl, aPageTitledLikeTheHistoryFileGetsANameOfItsOwn)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/cats.html", "<html><head><title>Cats</title></head><body>x</body></html>");
    site.page("/", "<html><head><title>his</title></head><body><img src=\"a.jpg\"></body></html>");
    site.jpeg("/a.jpg");
    site.start();
    {
        // The first program sits in a block, so it is gone before the history file is read and a
        // second program starts on the same sandbox.
        TestProgram program(sandbox, kOlderSettings);
        for (const char *page : {"/cats.html", "/"}) {
            program.start(&Controller::getAnyPictures, site.url(page));
            ASSERT_TRUE(program.waitIdle());
        }
        EXPECT_EQ(program.searchNames(), (QStringList{"Cats", "his(2)"}));
    }
    EXPECT_EQ(sandbox.readFile("data/Brackwell/Lumora/srl/mysearch/his.dat"), "14\r\nCats\r\n14\r\nhis(2)\r\n");
    TestProgram again(sandbox, kOlderSettings);
    EXPECT_EQ(again.searchNames(), (QStringList{"Cats", "his(2)"}));
    again.controller.openSearch(again.controller.searchHistory().searchAt(1));
    EXPECT_EQ(again.controller.openSearchView().pictureCount(), 1);
}

// When the history is full and its oldest search holds pictures, starting a new search asks first.
// No keeps the old search and its store and does not start the new one; Yes drops the old search
// and its store but keeps its picture files.
TEST(Crawl, aFullHistoryAsksBeforeDroppingASearchThatHoldsPictures)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/one.html", "<html><head><title>One</title></head><body><img src=\"a.jpg\"></body></html>");
    site.jpeg("/a.jpg");
    site.page("/two.html", "<html><head><title>Two</title></head><body>x</body></html>");
    site.page("/three.html", "<html><head><title>Three</title></head><body>x</body></html>");
    site.start();
    TestProgram program(sandbox, kOlderSettings);
    ControllerTestAccess::searchHistory(program.controller).setCapacity(2);
    for (const char *page : {"/one.html", "/two.html"}) {
        program.start(&Controller::getAnyPictures, site.url(page));
        ASSERT_TRUE(program.waitIdle());
    }
    ASSERT_EQ(program.savedFiles(), QStringList{"a.jpg"});
    const QString oneStore = program.controller.workspace().mysearchFolder + QStringLiteral("One.dat");

    // No: the old search keeps its place and its store; the new one does not start.
    program.prompts.answers = {false};
    program.start(&Controller::getAnyPictures, site.url("/three.html"));
    // The expected question is built by SearchCommands from the search name and the two numbers,
    // so only its arguments are fixed here.
    EXPECT_EQ(program.prompts.questions,
              QStringList{SearchCommands::removeOldestSearchQuestion(QStringLiteral("One"), 1, 2)});
    EXPECT_EQ(program.prompts.warnings, QStringList{SearchCommands::oldestSearchKeptText(QStringLiteral("One"))});
    EXPECT_FALSE(program.controller.state().phase.running());
    EXPECT_EQ(program.searchNames(), (QStringList{"One", "Two"}));
    EXPECT_TRUE(QFile::exists(oneStore));
    // Zero hits on three.html shows that the refused start never sent a request.
    EXPECT_EQ(site.hits("/three.html"), 0);

    // Yes: it goes with its store; its picture files stay.
    program.prompts.answers = {true};
    program.start(&Controller::getAnyPictures, site.url("/three.html"));
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.searchNames(), (QStringList{"Two", "Three"}));
    EXPECT_FALSE(QFile::exists(oneStore));
    EXPECT_EQ(program.savedFiles(), QStringList{"a.jpg"});
    // Two questions in total, one for each start.
    EXPECT_EQ(program.prompts.questions.size(), 2);
}

// Deleting a search that has picture files asks first, naming how many and
// where: No keeps the search and every file, Yes deletes both. A search
// with no picture on disk goes without a question.
TEST(Crawl, deletingASearchAsksFirstWhenItsPicturesWouldGo)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/one.html",
              "<html><head><title>One</title></head><body><img src=\"a.jpg\"><img src=\"b.jpg\"></body></html>");
    site.jpeg("/a.jpg");
    site.jpeg("/b.jpg");
    site.page("/two.html", "<html><head><title>Two</title></head><body>x</body></html>");
    site.start();
    TestProgram program(sandbox, kOlderSettings);
    for (const char *page : {"/one.html", "/two.html"}) {
        program.start(&Controller::getAnyPictures, site.url(page));
        ASSERT_TRUE(program.waitIdle());
    }
    ASSERT_EQ(program.savedFiles(), (QStringList{"a.jpg", "b.jpg"}));
    const QString oneStore = program.controller.workspace().mysearchFolder + QStringLiteral("One.dat");
    // One is opened because deleteCurrentSearch acts on the open search.
    program.controller.openSearch(program.controller.searchHistory().searchAt(0));

    program.prompts.answers = {false};
    program.controller.deleteCurrentSearch();
    ASSERT_EQ(program.prompts.questions.size(), 1);
    EXPECT_TRUE(program.prompts.questions[0].startsWith(
        QStringLiteral("Delete the search \"One\" and move its 2 pictures in %1 to the trash?")
            .arg(program.pictureFolder())))
        << program.prompts.questions[0].toStdString();
    EXPECT_EQ(program.searchNames(), (QStringList{"One", "Two"}));
    EXPECT_TRUE(QFile::exists(oneStore));
    EXPECT_EQ(program.savedFiles(), (QStringList{"a.jpg", "b.jpg"}));

    program.prompts.answers = {true};
    program.controller.deleteCurrentSearch();
    EXPECT_EQ(program.searchNames(), QStringList{"Two"});
    EXPECT_FALSE(QFile::exists(oneStore));
    EXPECT_TRUE(program.savedFiles().isEmpty());

    // Two, opened after One went, has no pictures: no question.
    program.controller.deleteCurrentSearch();
    EXPECT_TRUE(program.searchNames().isEmpty());
    EXPECT_EQ(program.prompts.questions.size(), 2);
    EXPECT_TRUE(program.prompts.warnings.isEmpty()) << program.prompts.warnings.join('\n').toStdString();
}

// Bad starts each give exactly one warning and leave no search running, no history entry and no
// changed filter. The cases cover bad subdirectories, an empty address, unsupported schemes, and
// plain words in place of an address. The ".." subdirectory, checked last, gets a warning about
// the pictures folder.
TEST(SearchStart, refusedStartsWarnAndChangeNothingLasting)
{
    struct Case
    {
        QString subdirectory;
        QString url;
        QString warning;
    };
    // The expected scheme in each warning is lower case even when typed otherwise: "FILE:" is
    // reported as "file".
    const Case cases[] = {
        {QStringLiteral("a?b"), QStringLiteral("http://127.0.0.1:9/"), SearchCommands::badSubdirectoryText()},
        {QStringLiteral("c:\\a"), QStringLiteral("http://127.0.0.1:9/"), SearchCommands::badSubdirectoryText()},
        {QStringLiteral("mypic"), QStringLiteral("   "), SearchCommands::missingUrlText()},
        // Put behind "http://" these became searches that could only fail.
        {QStringLiteral("mypic"), QStringLiteral("ftp://127.0.0.1/x"),
         SearchCommands::unsupportedSchemeText(QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("ftp"))},
        {QStringLiteral("mypic"), QStringLiteral("FILE:///etc/passwd"),
         SearchCommands::unsupportedSchemeText(QStringLiteral("FILE:///etc/passwd"), QStringLiteral("file"))},
        {QStringLiteral("mypic"), QStringLiteral("javascript:alert(1)"),
         SearchCommands::unsupportedSchemeText(QStringLiteral("javascript:alert(1)"), QStringLiteral("javascript"))},
        // Words typed as if the box searched the web.
        {QStringLiteral("mypic"), QStringLiteral("gimp manual"),
         SearchCommands::notAnAddressText(QStringLiteral("gimp manual"))},
        {QStringLiteral("mypic"), QStringLiteral("http://gimp manual/docs"),
         SearchCommands::notAnAddressText(QStringLiteral("http://gimp manual/docs"))},
    };
    for (const Case &c : cases) {
        Sandbox sandbox;
        TestProgram program(sandbox, kOlderSettings);
        SearchParameters &p = ControllerTestAccess::searchParameters(program.controller);
        p.subdirectory = c.subdirectory;
        // A filter value the thumbnail command would replace; it must read 7 again after the
        // refused start.
        p.minPictureSize = 7;
        program.controller.setUrlText(c.url);
        program.controller.getThumbnails();
        EXPECT_EQ(program.prompts.warnings, QStringList{c.warning}) << c.subdirectory.toStdString();
        EXPECT_FALSE(program.controller.state().phase.running());
        EXPECT_EQ(p.minPictureSize, 7); // the thumbnail filters do not stay behind
        // Each case has its own sandbox, so a count of zero shows that this refused start added no
        // entry.
        EXPECT_EQ(program.controller.searchHistory().searchCount(), 0);
    }

    Sandbox sandbox;
    TestProgram program(sandbox, kOlderSettings);
    // ".." is a subdirectory that leaves the pictures folder, and it is refused with a warning
    // mentioning that folder.
    program.changeParameters([&](SearchParameters &p) { p.subdirectory = QStringLiteral(".."); });
    program.controller.setUrlText(QStringLiteral("http://127.0.0.1:9/"));
    program.controller.getAnyPictures();
    ASSERT_EQ(program.prompts.warnings.size(), 1);
    EXPECT_TRUE(program.prompts.warnings.first().contains(QStringLiteral("pictures folder")));
    EXPECT_FALSE(program.controller.state().phase.running());
}

TEST(SearchStart, theAddressIsNormalisedAndASubstringNeedsDepthTwo)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/", "<html><head><title>Home</title></head><body><a href=\"x.html\">big cat</a></body></html>");
    site.page("/x.html", "<html><body>x</body></html>");
    site.start();
    TestProgram program(sandbox, kOlderSettings);
    program.changeParameters([&](SearchParameters &p) { p.maxLevel = 1; });
    program.controller.setSubstrings({QStringLiteral("big cat")});
    const QString typed = QString::fromUtf8(site.url("/")).mid(QStringLiteral("http://").size());
    program.controller.setUrlText(typed);
    program.controller.getAnyPictures();
    EXPECT_EQ(program.controller.urlHistory().editText(), QString::fromUtf8(site.url("/")));
    EXPECT_EQ(program.controller.searchParameters().maxLevel, 2);
    // The raised level is stored in the settings as the text "2".
    EXPECT_EQ(program.registry.value(SettingsStore::kSettingsKey, QStringLiteral("max_level")), "2");
    ASSERT_TRUE(program.waitIdle());
    EXPECT_GT(site.hits("/x.html"), 0);
}

// Closing while a search runs asks first, and No returns false and keeps it running. Yes writes
// the changed search data and counters, runs the callback that records places, clears the address
// history files because clearHistoryOnExit is set, and puts the running picture back as waiting.
TEST(Exit, closingFollowsItsRulesAndKeepsWhatChanged)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/", "<html><head><title>Slow</title></head><body><img src=\"s.jpg\"></body></html>");
    site.jpeg("/s.jpg");
    site.hold("/s"); // the search is still running when the window is closed
    site.start();
    TestProgram program(sandbox, kOlderSettings);
    ControllerTestAccess::systemSettings(program.controller).clearHistoryOnExit = true;
    program.start(&Controller::getAnyPictures, site.url("/"));
    // Waits until the single picture request is held at the server, so the search is certainly
    // running when the window is closed.
    ASSERT_TRUE(waitFor(
        [&] { return program.controller.runningRequests() == 1 && program.controller.counts().picturesWaiting == 1; }));

    // A running search makes closing ask; No keeps it running.
    program.prompts.answers = {false};
    EXPECT_FALSE(program.controller.formClose());
    ASSERT_EQ(program.prompts.questions.size(), 1);
    EXPECT_TRUE(program.prompts.questions[0].startsWith(QStringLiteral("A search is running. Stop it and exit?")));
    EXPECT_TRUE(program.controller.state().phase.running());

    // A changed picture list is written on the way out.
    ControllerTestAccess::state(program.controller).searchDataChanged = true;
    SearchCounts counts = program.controller.counts();
    counts.picturesSaved = 42;
    ControllerTestAccess::counters(program.controller).restore(counts);
    program.prompts.answers = {true};
    bool placesRecorded = false;
    // formClose returns true once closing goes ahead, and it calls the given function on the way
    // out.
    EXPECT_TRUE(program.controller.formClose([&] { placesRecorded = true; }));
    EXPECT_TRUE(placesRecorded);

    const QString sites = program.controller.workspace().sitesFolder;
    // The URL and site history files are gone because of clearHistoryOnExit, while the search
    // history file his.dat stays.
    EXPECT_FALSE(QFile::exists(sites + "urlhistory.dat"));
    EXPECT_FALSE(QFile::exists(sites + "sitehistory.txt"));
    EXPECT_TRUE(QFile::exists(program.controller.workspace().mysearchFolder + "his.dat"));

    // A fresh SearchStore reads the file the closed program left, and the parameter record is
    // decoded into its three parts.
    SearchStore reopened;
    reopened.openSearchStore(program.controller.workspace().mysearchFolder + "Slow.dat");
    SearchExtras extras;
    RunRecord run;
    SearchParameters parameters;
    readParameterRecord(reopened.loadParameterRecord().value(), extras, run, parameters);
    EXPECT_EQ(run.counts.picturesSaved, 42);
    // The picture held at the server was put back as waiting when the close stopped the search.
    EXPECT_EQ(reopened.waitingPictureCount(), 1); // the running picture was put back
}

// Different spellings of one address must lead to a single fetch. These include dot segments, a
// fragment, an upper-case scheme, %20 for a space and &amp; for an ampersand, as well as a
// redirect from "gallery" to "gallery/". Relative links on the redirected page resolve against
// "gallery/".
TEST(Crawl, oneFetchPerAddressHoweverThePagesSpellIt)
{
    Sandbox sandbox;
    FixtureSite site;
    // Started first: the upper-case link names the server's port.
    site.start();
    const std::string upper = "HTTP://" + site.url("/").toStdString().substr(7);
    site.page("/",
              "<html><head><title>Spellings</title></head><body>"
              "<img src=\"./img/x.png\"><img src=\"img/x.png\"><img src=\"/img/x.png#top\">"
              "<img src=\"section/./../img/x.png\"><img src=\"my pic.jpg\"><img src=\"img/with,comma.jpg\">"
              "<img src=\"img/a&amp;b.jpg\"><a href=\"section/index.html\">s</a>"
              "<a href=\""
                  + upper
                  + "section/index.html#top\">S</a><a href=\"gallery\">g</a>"
                    "<a href=\"./\">home</a></body></html>");
    site.page("/section/index.html",
              "<html><body><img src=\"../img/x.png\"><img src=\"../my%20pic.jpg\">"
              "<a href=\"../\">up</a><a href=\"./index.html\">me</a></body></html>");
    // "gallery" answers from "gallery/": its relative pictures belong there,
    // and a link to where it ended is no new page.
    site.redirect("/gallery", "/gallery/");
    site.page("/gallery/",
              "<html><body><img src=\"g.jpg\"><img src=\"../img/x.png\">"
              "<a href=\"../section/index.html\">s</a><a href=\"./\">here</a></body></html>");
    site.png("/img/x.png");
    site.jpeg("/my pic.jpg");
    site.jpeg("/img/with,comma.jpg");
    site.jpeg("/img/a&b.jpg");
    site.jpeg("/gallery/g.jpg");
    TestProgram program(sandbox, kOlderSettings);
    // A level of 3 lets the crawl reach the section and gallery pages and the links found on them.
    program.changeParameters([&](SearchParameters &p) { p.maxLevel = 3; });

    program.start(&Controller::getAnyPictures, site.url("/"));
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.savedFiles(), (QStringList{"a&b.jpg", "g.jpg", "my pic.jpg", "with,comma.jpg", "x.png"}));
    // Every address, including both "/gallery" and "/gallery/", is requested exactly once.
    for (const std::string path : {"/", "/section/index.html", "/gallery", "/gallery/", "/img/x.png", "/my pic.jpg",
                                   "/img/with,comma.jpg", "/img/a&b.jpg", "/gallery/g.jpg"})
        EXPECT_EQ(site.hits(path), 1) << path;
    EXPECT_EQ(program.controller.counts().picturesFailed, 0);
}

// Current markup forms are expected to yield one fetch of each picture at its largest listed size:
// srcset by density and width, picture sources, lazy data-src, background images and share meta
// tags. The small src variants are never fetched.
TEST(Crawl, picturesOfTodaysMarkupAreSavedAtTheirLargestSizeOnce)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/",
              "<html><head><title>Markup</title><meta property=\"og:image\" content=\"l1.jpg\">"
              "<link rel=\"image_src\" href=\"share.jpg\"></head><body>"
              "<img src=\"s1.jpg\" srcset=\"s1.jpg 1x, l1.jpg 2x\">"
              "<img src=\"s2.jpg\" srcset=\"s2.jpg 300w, l2.jpg 900w\" sizes=\"50vw\">"
              "<picture><source srcset=\"l3.png 1200w\"><img src=\"s3.jpg\"></picture>"
              "<img src=\"data:image/gif;base64,R0lGOD\" data-src=\"lazy.jpg\">"
              "<div style=\"background-image: url('bg.png')\"></div>"
              "<img src=\"same.jpg\" srcset=\"same.jpg 2x\"><img src=\"l2.jpg\">"
              "</body></html>");
    for (const std::string small : {"/s1.jpg", "/s2.jpg", "/s3.jpg"})
        site.jpeg(small, 16, 16);
    for (const std::string large : {"/l1.jpg", "/l2.jpg", "/lazy.jpg", "/share.jpg", "/same.jpg"})
        site.jpeg(large, 200, 150);
    site.png("/l3.png", 240, 180);
    site.png("/bg.png");
    site.start();
    TestProgram program(sandbox, kOlderSettings);

    program.start(&Controller::getAnyPictures, site.url("/"));
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.savedFiles(),
              (QStringList{"bg.png", "l1.jpg", "l2.jpg", "l3.png", "lazy.jpg", "same.jpg", "share.jpg"}));
    for (const std::string path : {"/l1.jpg", "/l2.jpg", "/l3.png", "/lazy.jpg", "/same.jpg", "/share.jpg", "/bg.png"})
        EXPECT_EQ(site.hits(path), 1) << path;
    // The small variants are replaced by the larger ones from the markup before any request, so
    // their hits stay 0.
    for (const std::string path : {"/s1.jpg", "/s2.jpg", "/s3.jpg"})
        EXPECT_EQ(site.hits(path), 0) << path;
    EXPECT_EQ(program.controller.counts().picturesFailed, 0);
}

// Today's pages all at once: pictures behind lazy and responsive markup, in
// WebP and AVIF, with equal bytes under addresses of two pages.
TEST(Crawl, aSiteOfTodaysPagesIsSavedAtTheLargestSizesWithNoBytesTwice)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/",
              "<html><head><title>Today</title><meta property=\"og:image\" content=\"share.jpg\"></head><body>"
              "<img src=\"ph.gif\" data-src=\"lazy.webp\">"
              "<img src=\"t.jpg\" srcset=\"t.jpg 1x, big.avif 2x\">"
              "<div style=\"background: url(bg.jpg) no-repeat\"></div>"
              "<a href=\"more.html\">more</a></body></html>");
    site.page("/more.html",
              "<html><head><title>More</title></head><body>"
              "<picture><source srcset=\"p.webp 400w, p-large.webp 1200w\"><img src=\"p.jpg\"></picture>"
              "</body></html>");
    const QByteArray webp = fixturePicture("photo.webp");
    const QByteArray avif = fixturePicture("photo.avif");
    ASSERT_FALSE(webp.isEmpty());
    ASSERT_FALSE(avif.isEmpty());
    site.file("/lazy.webp", "image/webp", webp);
    site.file("/p-large.webp", "image/webp", webp);
    site.file("/big.avif", "image/avif", avif);
    const QByteArray background = site.jpeg("/bg.jpg", 200, 150);
    // share.jpg serves the very bytes of bg.jpg; p-large.webp and lazy.webp share the fixture
    // WebP.
    site.file("/share.jpg", "image/jpeg", background);
    for (const std::string small : {"/ph.gif", "/t.jpg", "/p.webp", "/p.jpg"})
        site.jpeg(small, 16, 16);
    site.start();
    TestProgram program(sandbox, kOlderSettings);

    program.start(&Controller::getAnyPictures, site.url("/"));
    ASSERT_TRUE(program.waitIdle());
    // Whichever copy of equal bytes came first is the one kept.
    const QStringList saved = program.savedFiles();
    ASSERT_EQ(saved.size(), 3) << saved.join(' ').toStdString();
    EXPECT_TRUE(saved.contains(QStringLiteral("big.avif")));
    // != on the two contains results acts as exclusive or: exactly one copy of each pair of equal
    // bytes is on disk.
    EXPECT_TRUE(saved.contains(QStringLiteral("bg.jpg")) != saved.contains(QStringLiteral("share.jpg")));
    EXPECT_TRUE(saved.contains(QStringLiteral("lazy.webp")) != saved.contains(QStringLiteral("p-large.webp")));
    for (const std::string path : {"/lazy.webp", "/p-large.webp", "/big.avif", "/bg.jpg", "/share.jpg"})
        EXPECT_EQ(site.hits(path), 1) << path;
    for (const std::string path : {"/ph.gif", "/t.jpg", "/p.webp", "/p.jpg"})
        EXPECT_EQ(site.hits(path), 0) << path;
    const SearchCounts &counts = program.controller.counts();
    EXPECT_EQ(counts.picturesSaved, 3);
    EXPECT_EQ(counts.picturesDuplicated, 2);
    EXPECT_EQ(counts.picturesFailed, 0);
}

// In a thumbnails search, a picture with a srcset is paired with its largest form. Ticking it
// brings that form. A picture without a link or srcset is its own big picture and stays.
TEST(Crawl, aThumbnailsSearchPairsAPictureWithItsLargestFormAndBringsItWhenTicked)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/",
              "<html><head><title>Sets</title></head><body>"
              "<img src=\"small.jpg\" srcset=\"small.jpg 1x, large.jpg 3x\">"
              "<img src=\"alone.jpg\"></body></html>");
    site.jpeg("/small.jpg", 24, 24);
    site.jpeg("/alone.jpg", 24, 24);
    site.jpeg("/large.jpg", 300, 200);
    site.start();
    TestProgram program(sandbox, kOlderSettings);

    program.start(&Controller::getThumbnails, site.url("/"));
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.savedFiles(), (QStringList{"alone.jpg", "small.jpg"}));
    EXPECT_EQ(site.hits("/large.jpg"), 0);
    SearchStore &store = ControllerTestAccess::searchStore(program.controller);
    for (const PictureWithPair &row : store.picturesWithPairs()) {
        if (row.picture.pictureName == QStringLiteral("small.jpg")) {
            EXPECT_EQ(decodeLinkRecord(row.pairRow).url, site.url("/large.jpg"));
            // Only small.jpg is ticked, so alone.jpg is left as it is.
            store.setPictureChecked(row.picture.id, true);
        }
    }

    program.controller.getBigPictures();
    ASSERT_TRUE(program.waitIdle());
    // A picture outside a link is its own big picture: it stays.
    EXPECT_EQ(program.savedFiles(), (QStringList{"alone.jpg", "large.jpg"}));
    EXPECT_EQ(site.hits("/large.jpg"), 1);
}

// JPEG, PNG, GIF, WebP and AVIF are saved byte for byte. Truncated WebP and AVIF fail with a
// reason, and mislabelled files are saved under the type their bytes show. A second run with WebP
// and AVIF switched off fetches neither.
TEST(Crawl, webpAndAvifAreSavedByteForByteBesideTheOtherTypesAndBadOnesFailWithTheirReason)
{
    Sandbox sandbox;
    FixtureSite site;
    const QByteArray webp = fixturePicture("photo.webp");
    const QByteArray avif = fixturePicture("photo.avif");
    ASSERT_FALSE(webp.isEmpty());
    ASSERT_FALSE(avif.isEmpty());
    site.page("/",
              "<html><head><title>Formats</title></head><body>"
              "<img src=\"a.jpg\"><img src=\"b.png\"><img src=\"c.gif\"><img src=\"d.webp\"><img src=\"e.avif\">"
              "<img src=\"cut.webp\"><img src=\"cut.avif\"><img src=\"webp.avif\"><img src=\"png.webp\">"
              "</body></html>");
    site.jpeg("/a.jpg");
    site.png("/b.png");
    site.file("/c.gif", "image/gif", fixtureGif(40, 30, 3));
    site.file("/d.webp", "image/webp", webp);
    site.file("/e.avif", "image/avif", avif);
    // Cut where the server declares the cut length, so only the picture's
    // own structure tells.
    site.file("/cut.webp", "image/webp", webp.left(webp.size() - 40));
    site.file("/cut.avif", "image/avif", avif.left(avif.size() - 100));
    // Mislabelled: a WebP sent as AVIF, a PNG named and sent as WebP. Their
    // bytes say what they are, and they are saved under that type's name.
    const QByteArray animated = fixturePicture("anim.webp");
    const QByteArray otherPng = fixturePng(20, 10, 7);
    site.file("/webp.avif", "image/avif", animated);
    site.file("/png.webp", "image/webp", otherPng);
    site.start();
    TestProgram program(sandbox, kOlderSettings);

    program.start(&Controller::getAnyPictures, site.url("/"));
    ASSERT_TRUE(program.waitIdle());
    // "webp.avif" is saved as "webp.webp" and "png.webp" as "png.png": the extension follows the
    // detected type. 7 saved and 2 failed account for all nine pictures.
    EXPECT_EQ(program.savedFiles(),
              (QStringList{"a.jpg", "b.png", "c.gif", "d.webp", "e.avif", "png.png", "webp.webp"}));
    const auto fileBytes = [&](const char *name) {
        QFile file(program.pictureFolder() + QLatin1Char('/') + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    EXPECT_EQ(fileBytes("d.webp"), webp);
    EXPECT_EQ(fileBytes("e.avif"), avif);
    EXPECT_EQ(fileBytes("webp.webp"), animated);
    EXPECT_EQ(fileBytes("png.png"), otherPng);
    EXPECT_EQ(program.controller.counts().picturesSaved, 7);
    EXPECT_EQ(program.controller.counts().picturesFailed, 2);

    SearchStore &store = ControllerTestAccess::searchStore(program.controller);
    QMap<QString, int> types;
    // The first page of up to 10 records covers all seven saved pictures.
    for (const PictureRecord &record : store.picturePage(0, 10))
        types.insert(record.pictureName, record.type);
    EXPECT_EQ(types,
              (QMap<QString, int>{{"a.jpg", UrlJpeg},
                                  {"b.png", UrlPng},
                                  {"c.gif", UrlGif},
                                  {"d.webp", UrlWebp},
                                  {"e.avif", UrlAvif},
                                  {"png.png", UrlPng},
                                  {"webp.webp", UrlWebp}}));

    QList<FailedAddress> failures = store.failures();
    std::sort(failures.begin(), failures.end(),
              [](const FailedAddress &a, const FailedAddress &b) { return a.url < b.url; });
    EXPECT_EQ(failures,
              (QList<FailedAddress>{{site.url("/cut.avif"), QStringLiteral("not a readable AVIF")},
                                    {site.url("/cut.webp"), QStringLiteral("not a readable WebP")}}));

    // With their boxes unchecked, the new types are not fetched at all.
    SearchParameters &parameters = ControllerTestAccess::searchParameters(program.controller);
    parameters.webp = false;
    parameters.avif = false;
    // On the second run only a.jpg's hits go from 1 to 2; the WebP and AVIF hits stay at 1, so
    // they were not requested again.
    program.start(&Controller::getAnyPictures, site.url("/"));
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(site.hits("/d.webp"), 1);
    EXPECT_EQ(site.hits("/e.avif"), 1);
    EXPECT_EQ(site.hits("/a.jpg"), 2);
}

// With skipDuplicates on, three addresses serving equal bytes give one saved file plus two
// duplicate rows that point at it, and the count survives reopening. With it off, all four are
// saved, and other/a.jpg becomes a(2).jpg because of the name clash.
TEST(Crawl, equalBytesUnderSeveralAddressesAreSavedOnceAndTheOthersRecordedAsDuplicates)
{
    // Each pass uses a fresh sandbox and site; the skip-off pass checks its results and continues
    // to the next pass early.
    for (const bool skip : {true, false}) {
        SCOPED_TRACE(skip ? "duplicates skipped" : "duplicates kept");
        Sandbox sandbox;
        FixtureSite site;
        site.page("/",
                  "<html><head><title>Copies</title></head><body><img src=\"a.jpg\"><img src=\"copy.jpg\">"
                  "<img src=\"other/a.jpg\"><img src=\"b.jpg\"></body></html>");
        const QByteArray bytes = site.jpeg("/a.jpg");
        site.file("/copy.jpg", "image/jpeg", bytes);
        site.file("/other/a.jpg", "image/jpeg", bytes);
        site.jpeg("/b.jpg");
        site.start();
        TestProgram program(sandbox, kOlderSettings);
        program.changeParameters([&](SearchParameters &p) { p.skipDuplicates = skip; });

        program.start(&Controller::getAnyPictures, site.url("/"));
        ASSERT_TRUE(program.waitIdle());
        SearchStore &store = ControllerTestAccess::searchStore(program.controller);
        const SearchCounts &counts = program.controller.counts();
        if (!skip) {
            EXPECT_EQ(program.savedFiles(), (QStringList{"a(2).jpg", "a.jpg", "b.jpg", "copy.jpg"}));
            EXPECT_EQ(counts.picturesSaved, 4);
            EXPECT_EQ(counts.picturesDuplicated, 0);
            EXPECT_TRUE(store.duplicates().isEmpty());
            EXPECT_EQ(program.controller.countersText(), QStringLiteral("0:0->4:0"));
            continue;
        }
        // The slots finish in any order: whichever copy came first is kept.
        // No part file of the others is left either.
        const QStringList files = QDir(program.pictureFolder()).entryList(QDir::Files | QDir::Hidden);
        ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
        EXPECT_TRUE(files.contains(QStringLiteral("b.jpg")));
        PictureWithPair kept;
        for (const PictureWithPair &row : store.picturesWithPairs())
            if (row.picture.pictureName != QStringLiteral("b.jpg"))
                kept = row;
        ASSERT_NE(kept.picture.id, 0);
        QFile keptFile(kept.picture.filePath());
        ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(keptFile.readAll(), bytes);
        // The kept copy's address is its web directory joined with its original name, and it is
        // removed from the three copies below.
        const QByteArray keptUrl = kept.picture.webDirectory + kept.picture.originalName;
        QList<QByteArray> duplicateUrls;
        for (const DuplicatePicture &d : store.duplicates()) {
            duplicateUrls.append(d.url);
            EXPECT_EQ(d.pictureId, kept.picture.id);
            EXPECT_EQ(d.pictureName, kept.picture.pictureName);
        }
        // The three addresses are already in sorted order, so after removing the kept one the list
        // can be compared directly with the sorted duplicate addresses.
        QList<QByteArray> copies{site.url("/a.jpg"), site.url("/copy.jpg"), site.url("/other/a.jpg")};
        copies.removeOne(keptUrl);
        std::sort(duplicateUrls.begin(), duplicateUrls.end());
        EXPECT_EQ(duplicateUrls, copies);
        EXPECT_EQ(counts.picturesSaved, 2);
        EXPECT_EQ(counts.picturesDuplicated, 2);
        EXPECT_EQ(counts.picturesFailed, 0);
        EXPECT_EQ(program.controller.countersText(), QStringLiteral("0:0->2:0 dup:2"));
        for (const std::string path : {"/a.jpg", "/copy.jpg", "/other/a.jpg"})
            EXPECT_EQ(site.hits(path), 1) << path;

        // The count is the store's: it comes back with the search.
        store.closeSearchStore(); // the file is one program's at a time
        TestProgram again(sandbox, kOlderSettings);
        again.controller.openSearch(again.controller.searchHistory().searchAt(0));
        EXPECT_EQ(again.controller.counts().picturesDuplicated, 2);
        EXPECT_EQ(again.controller.counts().picturesSaved, 2);
    }
}

TEST(Crawl, aTickedThumbnailAlsoBringsTheBigPicturesOfItsDuplicates)
{
    Sandbox sandbox;
    FixtureSite site;
    site.page("/",
              "<html><head><title>Icons</title></head><body>"
              "<a href=\"big1.jpg\"><img src=\"t1.jpg\"></a><a href=\"big2.jpg\"><img src=\"t2.jpg\"></a>"
              "<a href=\"big3.jpg\"><img src=\"t3.jpg\"></a></body></html>");
    const QByteArray icon = site.jpeg("/t1.jpg", 24, 24);
    site.file("/t2.jpg", "image/jpeg", icon);
    site.jpeg("/t3.jpg", 24, 24);
    for (const std::string big : {"/big1.jpg", "/big2.jpg", "/big3.jpg"})
        site.jpeg(big, 300, 200);
    site.start();
    TestProgram program(sandbox, kOlderSettings);

    program.start(&Controller::getThumbnails, site.url("/"));
    ASSERT_TRUE(program.waitIdle());
    ASSERT_EQ(program.savedFiles().size(), 2) << program.savedFiles().join(' ').toStdString();
    SearchStore &store = ControllerTestAccess::searchStore(program.controller);
    ASSERT_EQ(store.duplicates().size(), 1);
    // The kept thumbnail keeps its own pair; the duplicate keeps the other.
    for (const PictureWithPair &row : store.picturesWithPairs()) {
        if (row.picture.pictureName == QStringLiteral("t3.jpg"))
            continue;
        // Whichever of t1 and t2 was kept, its own pair is expected, and the duplicate row must
        // carry the other big picture.
        const QByteArray big = row.picture.pictureName == QStringLiteral("t1.jpg") ? "/big1.jpg" : "/big2.jpg";
        EXPECT_EQ(decodeLinkRecord(row.pairRow).url, site.url(big.toStdString()));
        EXPECT_EQ(decodeLinkRecord(store.duplicates().first().pairRow).url,
                  site.url(big == "/big1.jpg" ? "/big2.jpg" : "/big1.jpg"));
        // Every row except t3.jpg is ticked; only the kept thumbnail of the equal pair remains as
        // a row.
        store.setPictureChecked(row.picture.id, true);
    }

    program.controller.getBigPictures();
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.savedFiles(), (QStringList{"big1.jpg", "big2.jpg", "t3.jpg"}));
    EXPECT_EQ(site.hits("/big3.jpg"), 0);
}

// Each filter that skipped something gives one summary line with its count, the reason and the
// option that changes it. The lines are checked for the window, for the command line and in the
// status text, together with the folder where the pictures went.
TEST(Crawl, theEndSaysWhatEachFilterSkippedHowToChangeItAndWhereThePicturesWent)
{
    Sandbox sandbox;
    FixtureSite site;
    // Bytes past a JPEG's end are no harm to it, and give it the weight a
    // size limit sees.
    const QByteArray jpeg = site.jpeg("/plain.jpg");
    // ok.jpg is padded with zeros to 1500 bytes, between the 1 KB minimum and the 2 KB maximum.
    // heavy.jpg gets 5000 extra bytes, putting it over the maximum.
    site.file("/ok.jpg", "image/jpeg", jpeg + QByteArray(1500 - jpeg.size(), '\0'));
    site.file("/heavy.jpg", "image/jpeg", jpeg + QByteArray(5000, '\0'));
    site.png("/light.png", 4, 4);
    site.file("/anim.gif", "image/gif", QByteArray("GIF89a"));
    site.page("/",
              "<html><head><title>Filters</title></head><body>"
              "<img src=\"ok.jpg\" width=\"50\" height=\"50\"><img src=\"heavy.jpg\" width=\"50\" height=\"50\">"
              "<img src=\"light.png\" width=\"50\" height=\"50\"><img src=\"small.jpg\" width=\"10\" height=\"50\">"
              "<img src=\"anim.gif\" width=\"50\" height=\"50\">"
              "<a href=\"http://127.0.0.2:9/cats.html\">more cats</a></body></html>");
    site.start();
    TestProgram program(sandbox, kOlderSettings);
    SearchParameters &p = ControllerTestAccess::searchParameters(program.controller);
    p.minPictureSize = 1;
    p.maxPictureSize = 2;
    p.minWidth = 20;
    p.minHeight = 20;
    p.gif = false;
    // With allSites off, the link to another host counts as one off-site refusal in the summary.
    p.allSites = false;

    program.start(&Controller::getAnyPictures, site.url("/"));
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.savedFiles(), QStringList{"ok.jpg"});
    // small.jpg is declared 10 pixels wide, below the 20 minimum, and GIF is switched off, so
    // neither is requested at all; small.jpg is not even registered.
    EXPECT_EQ(site.hits("/small.jpg") + site.hits("/anim.gif"), 0);

    const SearchSummary summary = program.controller.summary();
    EXPECT_EQ(summary.folder, program.pictureFolder() + "/");
    EXPECT_EQ(
        summary.windowRefusalLines(),
        (QStringList{"1 larger than the 2 KB limit: Options > Search, Size Max",
                     "1 smaller than the 1 KB minimum: Options > Search, Size Min",
                     "1 shown smaller than the minimum of 20x20 pixels: Options > Search, Width Min and Height Min",
                     "1 of a picture type switched off: Options > Search, Pictures",
                     "1 links off the start site: Options > Contents, All URLs"}))
        << qPrintable(summary.windowRefusalLines().join('\n'));
    EXPECT_EQ(summary.commandLineRefusalLines().first(), QStringLiteral("1 larger than the 2 KB limit: --max-size"));
    // The status text joins the window lines with "; " after the saved count and folder.
    EXPECT_EQ(program.controller.statusText(),
              QStringLiteral("Finished: 1 saved in %1/; skipped ").arg(program.pictureFolder())
                  + summary.windowRefusalLines().join(QStringLiteral("; ")));
}

// A user and password in the start address are sent with every request as a Basic authorization
// header. The address is stored without them, the password only in the secret store, and neither
// appears in the parameter record, the history files or the registry.
TEST(Crawl, aLoginInTheStartAddressGoesWithTheRequestsAndIsKeptNowhereInClear)
{
    Sandbox sandbox;
    FixtureSite site;
    addCatsSite(site);
    site.start();
    TestProgram program(sandbox, kOlderSettings);

    QByteArray withLogin = site.url("/");
    // Inserted right after "//", giving the form user:password@host; the %20 stands for a space.
    withLogin.insert(withLogin.indexOf("//") + 2, "ann:s3%20cret@");
    program.start(&Controller::getAnyPictures, withLogin);
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.savedFiles(), (QStringList{"a.jpg", "b.png", "c.jpg"}));
    // The header carries the decoded password with a real space, Base64-encoded together with the
    // user name.
    EXPECT_EQ(site.authorization("/"), "Basic " + QByteArray("ann:s3 cret").toBase64().toStdString());
    EXPECT_EQ(site.authorization("/a.jpg"), site.authorization("/"));

    // The address is kept without its login, and the password only in the keyring.
    EXPECT_EQ(program.controller.urlHistory().editText(), QString::fromUtf8(site.url("/")));
    EXPECT_EQ(program.controller.searchExtras().startAddress, QString::fromUtf8(site.url("/")));
    QString kept;
    EXPECT_EQ(program.secrets.read(PasswordVault::kLoginKey, &kept), SecretStore::Result::Ok);
    EXPECT_EQ(kept, QStringLiteral("s3 cret"));
    const SearchParameters &p = program.controller.searchParameters();
    EXPECT_TRUE(p.loginEnabled);
    EXPECT_EQ(p.loginUser, QStringLiteral("ann"));
    SearchStore &store = ControllerTestAccess::searchStore(program.controller);
    const QByteArray record = store.loadParameterRecord().value_or(QByteArray());
    // The store's parameter record is searched for both the user name and the password as plain
    // bytes.
    EXPECT_FALSE(record.contains("s3")) << record.constData();
    EXPECT_FALSE(record.contains("ann")) << record.constData();
    // The three files the program writes under the sandbox are each checked for the password and
    // for the user name followed by a colon.
    for (const char *file : {"data/Brackwell/Lumora/srl/mysearch/his.dat",
                             "data/Brackwell/Lumora/srl/sites/urlhistory.dat", "config/registry.conf"}) {
        const QByteArray text = sandbox.readFile(file);
        EXPECT_FALSE(text.contains("s3")) << file;
        EXPECT_FALSE(text.contains("ann:")) << file;
    }
}
