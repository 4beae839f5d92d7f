#include "crawlsteps.h"

#include "html/linkrecord.h"
#include "pictures/picturedigest.h"
#include "support/picturefiles.h"
#include "support/readonlyfolder.h"
#include "support/waitfor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>

#include <optional>

namespace {

// Document end and request done wired as the controller wires them; a
// request done frees its slot as the scheduler would.
void wire(CrawlSteps &steps, QList<int> &done)
{
    steps.fetch.onDocumentEnded(
        [&steps](int slot, HttpClient *client) { steps.documentEnd.handleTransferEnd(slot, client); });
    steps.fetch.onRequestDone([&steps, &done](int slot, HttpClient *client) {
        done.append(int(steps.store.tables().saved.size()));
        steps.fetch.releaseSlot(slot);
        steps.fetch.releaseClient(client);
    });
}

// Fetches the JPEG at path on a picture slot as a thumbnail of the start
// page paired with pairUrl; true once its request is done or the search
// has stopped.
bool fetchThumbnail(CrawlSteps &steps, const QList<int> &done, const char *path, const QByteArray &pairUrl)
{
    FoundLink record;
    record.pageUrl = steps.site.url("/");
    record.url = steps.site.url(path);
    record.kind = UrlJpeg;
    record.hasPair = true;
    record.pairUrl = pairUrl;
    record.pairKind = UrlPage;
    const int slot = steps.fetch.takeFreeSlot(true);
    steps.fetch.startFetch(fetchRequestOf(decodeLinkRecord(encodeLinkRecord(record))), slot, 0);
    return waitFor([&] { return !done.isEmpty() || !steps.state.phase.running(); }, 15000);
}

QStringList savedFiles(const CrawlSteps &steps)
{
    return QDir(steps.run.diskDirectory).entryList(QDir::Files);
}

} // namespace

TEST(DocumentEnd, APageIsCountedButRecordedOnlyOnceItsLinksAreAdmitted)
{
    // Recorded at its document end, a page killed before its links were all
    // admitted would never be read again: the scheduler records it later.
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "the store fails" : "the store works");
        CrawlSteps steps;
        steps.site.answerAtOnce("/page.html", "<html><body>page</body></html>", "text/html");
        steps.beginRunning();
        steps.counters.restore({1, 0, 0, 0, 0});
        if (failing)
            steps.store.failing = {FakeCrawlStore::Operation::AppendFetchedPage};
        QList<int> done;
        wire(steps, done);

        steps.startRequest("/page.html", 2);
        ASSERT_TRUE(waitFor([&] { return !done.isEmpty(); }, 15000));

        steps.store.failing.clear();
        EXPECT_EQ(steps.store.tables().fetched, QList<QByteArray>());
        // Still waiting either way: it leaves the count as it is recorded.
        EXPECT_EQ(steps.counters.values(), (SearchCounts{1, 0, 0, 0, 0}));
    }
}

TEST(DocumentEnd, APictureIsStoredWithItsPairBeforeItsRequestIsDoneOrStopsTheSearchAndWaits)
{
    // A picture that cannot be written or recorded would fail the same way
    // for every picture after it: the search stops, the picture waits again,
    // nothing counts as failed and no file stays behind.
    enum class Fault
    {
        None,
        Store,
        Folder
    };
    for (const Fault fault : {Fault::None, Fault::Store, Fault::Folder}) {
        SCOPED_TRACE(int(fault));
        CrawlSteps steps;
        // A thumbnail, so that intake keeps the pair of its link.
        const QByteArray jpeg = FixtureJpeg(32, 24, 7);
        steps.site.answerAtOnce("/a.jpg", jpeg.toStdString(), "image/jpeg");
        steps.parameters.timeStampedNames = false; // web names
        steps.parameters.minPictureSize = 10; // the thumbnail maximum, KB
        steps.beginRunning(SearchKind::Thumbnails);
        steps.counters.restore({0, 1, 0, 0, 0});
        if (fault == Fault::Store)
            steps.store.failing = {FakeCrawlStore::Operation::AppendPicture};
        std::optional<ReadOnlyFolder> readOnly;
        if (fault == Fault::Folder) {
            readOnly.emplace(steps.run.diskDirectory);
            ASSERT_TRUE(readOnly->active());
        }
        QList<int> done;
        wire(steps, done);
        QSignalSpy handedOn(&steps.intake, &PictureIntake::pictureSaved);

        ASSERT_TRUE(fetchThumbnail(steps, done, "/a.jpg", "big/a.html"));

        readOnly.reset();
        steps.store.failing.clear();
        // The group the picture's operations joined is kept, as the event
        // loop would keep it: its file steps and announcements run now.
        steps.store.commitGroup();
        if (fault == Fault::None) {
            // The request was done only once the picture was in the store.
            EXPECT_EQ(done, QList<int>{1});
            const PictureWithPair saved = steps.store.tables().saved.value(0);
            EXPECT_EQ(saved.picture.originalName, "a.jpg");
            EXPECT_EQ(saved.picture.size, jpeg.size());
            EXPECT_TRUE(decodeLinkRecord(saved.pairRow).url.endsWith("/big/a.html")) << saved.pairRow.constData();
            EXPECT_EQ(savedFiles(steps), QStringList{"a.jpg"});
            EXPECT_EQ(handedOn.count(), 1);
            EXPECT_EQ(steps.counters.values(), (SearchCounts{0, 0, 1, 0, 0}));
            EXPECT_TRUE(steps.prompts.warnings.isEmpty());
            continue;
        }
        EXPECT_TRUE(done.isEmpty());
        EXPECT_TRUE(steps.state.phase.stopRequested());
        EXPECT_TRUE(steps.fetch.activeClients().isEmpty());
        EXPECT_EQ(steps.fetch.busyCount(), 0);
        EXPECT_EQ(steps.waitingPictureUrls(), steps.urls({"/a.jpg"}));
        EXPECT_TRUE(savedFiles(steps).isEmpty()) << savedFiles(steps).join(' ').toStdString();
        EXPECT_EQ(handedOn.count(), 0);
        EXPECT_EQ(steps.counters.values(), (SearchCounts{0, 1, 0, 0, 0}));
        // Told once, naming the file, on the status line and as a warning.
        ASSERT_EQ(steps.prompts.warnings.size(), 1);
        EXPECT_TRUE(steps.prompts.warnings[0].contains(QStringLiteral("a.jpg")))
            << steps.prompts.warnings[0].toStdString();
        EXPECT_EQ(steps.display.statuses.last().text, steps.prompts.warnings[0]);
    }
}

TEST(DocumentEnd, APictureWhoseBytesWereSavedIsRecordedWithItsPairAsADuplicateUnlessTheSettingIsOff)
{
    enum class Case
    {
        Skipped,
        Kept,
        StoreFails
    };
    for (const Case c : {Case::Skipped, Case::Kept, Case::StoreFails}) {
        SCOPED_TRACE(int(c));
        CrawlSteps steps;
        const QByteArray jpeg = FixtureJpeg(32, 24, 7);
        steps.site.answerAtOnce("/copy.jpg", jpeg.toStdString(), "image/jpeg");
        steps.parameters.timeStampedNames = false;
        steps.parameters.minPictureSize = 10; // the thumbnail maximum, KB
        steps.parameters.skipDuplicates = c != Case::Kept;
        steps.beginRunning(SearchKind::Thumbnails);
        PictureRecord saved;
        saved.originalName = "a.jpg";
        saved.webDirectory = steps.site.url("/");
        saved.pictureName = QStringLiteral("a.jpg");
        saved.diskDirectory = steps.run.diskDirectory;
        saved.size = jpeg.size();
        saved.digest = pictureDigest(jpeg);
        const qint64 savedId = steps.store.appendPicture(saved, "pair a");
        steps.counters.restore({0, 1, 1, 0, 0});
        if (c == Case::StoreFails)
            steps.store.failing = {FakeCrawlStore::Operation::AppendDuplicate};
        QList<int> done;
        wire(steps, done);
        QSignalSpy handedOn(&steps.intake, &PictureIntake::pictureSaved);

        ASSERT_TRUE(fetchThumbnail(steps, done, "/copy.jpg", "big/copy.html"));

        steps.store.failing.clear();
        steps.store.commitGroup();
        const FakeCrawlStore::Tables &tables = steps.store.tables();
        switch (c) {
        case Case::Skipped:
            EXPECT_EQ(done, QList<int>{1});
            // Not even its part file is left.
            EXPECT_TRUE(QDir(steps.run.diskDirectory).entryList(QDir::Files | QDir::Hidden).isEmpty());
            ASSERT_EQ(tables.duplicates.size(), 1);
            EXPECT_EQ(tables.duplicates[0].url, steps.site.url("/copy.jpg"));
            EXPECT_EQ(tables.duplicates[0].pictureId, savedId);
            EXPECT_EQ(tables.duplicates[0].pictureName, QStringLiteral("a.jpg"));
            // The thumbnail's link is kept with it, to be followed with a.jpg's.
            EXPECT_TRUE(decodeLinkRecord(tables.duplicates[0].pairRow).url.endsWith("/big/copy.html"));
            EXPECT_EQ(handedOn.count(), 0);
            EXPECT_EQ(steps.counters.values(), (SearchCounts{0, 0, 1, 0, 0, 1}));
            break;
        case Case::Kept:
            EXPECT_EQ(savedFiles(steps), QStringList{"copy.jpg"});
            EXPECT_TRUE(tables.duplicates.isEmpty());
            EXPECT_EQ(steps.counters.values(), (SearchCounts{0, 0, 2, 0, 0}));
            break;
        case Case::StoreFails:
            // As any picture that cannot be recorded: the search stops and
            // it waits, with no file left behind.
            EXPECT_TRUE(done.isEmpty());
            EXPECT_TRUE(steps.state.phase.stopRequested());
            EXPECT_EQ(steps.waitingPictureUrls(), steps.urls({"/copy.jpg"}));
            EXPECT_TRUE(savedFiles(steps).isEmpty()) << savedFiles(steps).join(' ').toStdString();
            EXPECT_EQ(steps.counters.values(), (SearchCounts{0, 1, 1, 0, 0}));
            // The fault, then where the run writes and how much room is left.
            ASSERT_EQ(steps.prompts.warnings.size(), 1);
            EXPECT_TRUE(steps.prompts.warnings.first().startsWith(QStringLiteral("AppendDuplicate: disk I/O error (")))
                << steps.prompts.warnings.first().toStdString();
            EXPECT_TRUE(steps.prompts.warnings.first().contains(QStringLiteral(" free on the disk of ")));
            break;
        }
    }
}

TEST(DocumentEnd, APictureStoppedWhileItsIntakeWorksIsPutBackAndItsFileRemoved)
{
    Gate intakeGate;
    CrawlSteps steps;
    const auto openAtEnd = qScopeGuard([&] { intakeGate.open(); }); // before the workers are waited for
    steps.site.answerAtOnce("/a.jpg", FixtureJpeg(64, 48, 9).toStdString(), "image/jpeg");
    steps.parameters.timeStampedNames = true; // stamped names: the worker reads the clock
    steps.beginRunning();
    steps.intake.setClock([&] {
        intakeGate.pass();
        return QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    });
    steps.counters.restore({0, 1, 0, 0, 0});
    QList<int> done;
    wire(steps, done);
    steps.startRequest("/a.jpg", 0);
    ASSERT_TRUE(waitFor([&] { return intakeGate.held() == 1; }, 15000));
    EXPECT_EQ(steps.documentEnd.picturesInIntake(), 1);

    steps.finish.stopSearch();
    EXPECT_EQ(steps.waitingPictureUrls(), steps.urls({"/a.jpg"}));
    intakeGate.open();
    ASSERT_TRUE(waitFor([&] { return steps.documentEnd.picturesInIntake() == 0; }));

    EXPECT_TRUE(savedFiles(steps).isEmpty()) << savedFiles(steps).join(' ').toStdString();
    EXPECT_TRUE(steps.store.tables().saved.isEmpty());
    EXPECT_TRUE(done.isEmpty());
    EXPECT_EQ(steps.counters.values(), (SearchCounts{0, 1, 0, 0, 0}));
}

TEST(DocumentEnd, APictureThatFailsKeepsItsAddressAndReason)
{
    // Its reason goes with the request to the scheduler, which lists it as
    // its waiting record goes.
    for (const bool storeFails : {false, true}) {
        SCOPED_TRACE(storeFails ? "the failure cannot be recorded" : "the failure is recorded");
        CrawlSteps steps;
        steps.site.answerAtOnce("/bad.jpg", "no picture here", "image/jpeg");
        steps.beginRunning();
        steps.waitingPictures({"/bad.jpg"});
        steps.counters.restore({0, 1, 0, 0, 0});
        if (storeFails)
            steps.store.failing = {FakeCrawlStore::Operation::AppendFailure};
        steps.scheduler.fillSlots();
        ASSERT_TRUE(
            waitFor([&] { return steps.fetch.activeClients().isEmpty() || !steps.state.phase.running(); }, 15000));

        steps.store.failing.clear();
        if (!storeFails) {
            EXPECT_EQ(steps.store.tables().failures,
                      (QList<FailedAddress>{{steps.site.url("/bad.jpg"), QStringLiteral("not a picture")}}));
            EXPECT_EQ(steps.counters.values().picturesFailed, 1);
            EXPECT_EQ(steps.counters.values().picturesWaiting, 0);
            EXPECT_TRUE(steps.store.ledger().balanced());
            continue;
        }
        // Not left holding its slot: the search stops and the picture waits.
        EXPECT_TRUE(steps.fetch.activeClients().isEmpty());
        EXPECT_EQ(steps.waitingPictureUrls(), steps.urls({"/bad.jpg"}));
        // The fault, then where the run writes and how much room is left.
        ASSERT_EQ(steps.prompts.warnings.size(), 1);
        EXPECT_TRUE(steps.prompts.warnings.first().startsWith(QStringLiteral("AppendFailure: disk I/O error (")))
            << steps.prompts.warnings.first().toStdString();
        EXPECT_TRUE(steps.prompts.warnings.first().contains(QStringLiteral(" free on the disk of ")));
        EXPECT_EQ(steps.counters.values(), (SearchCounts{0, 1, 0, 0, 0}));
    }
}
