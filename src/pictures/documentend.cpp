/*
 * Finishes each document a fetch slot receives. The body is copied from the client, and a document
 * of response class 2 is taken in at once on this thread. Any other document goes to the intake
 * workers while the slot's request done is held until the answer arrives. record then stores a
 * fetched page or a kept picture with its pair row, and turns a picture whose database write fails
 * into a write failure with its file removed. After that it updates the counters, the status line
 * and the hand-on.
 */
#include "pictures/documentend.h"

#include "app/controller.h"
#include "crawl/httpclient.h"
#include "crawl/sqliteerror.h"
#include "html/urlclass.h"

#include <QFile>
#include <QPointer>

DocumentEnd::DocumentEnd(Controller &controller)
    : m_controller(controller)
{
}

void DocumentEnd::HttpCli1DocEnd(int slot, HttpClient *client)
{
    // Once a stop is asked, the body is neither kept nor taken in.
    if (m_controller.state().StopRequested)
        return;
    FetchSlots &fetch = m_controller.fetchSlots();
    fetch.slot(slot).DocumentText = client->body();

    FetchedDocument document = fetch.fetchedDocument(slot, *client);
    // An abort or a body cut at its limit is no whole transfer either.
    const HttpOutcome &outcome = client->outcome();
    // Only a zero result is overwritten, so a transport error code already there is kept.
    if ((outcome.aborted || outcome.bodyCut) && document.transfer.curlResult == 0)
        document.transfer.curlResult = -1;

    if (document.responseClass == 2) {
        record(document.address, m_controller.intake().take(document));
        return;
    }
    // Held while the worker runs, and released below only after the answer is recorded.
    fetch.holdRequestDone(client);
    // The client may be deleted before the answer arrives, so the callback checks this guard and
    // the set of active clients instead of keeping the raw pointer.
    const QPointer<HttpClient> alive(client);
    // Copied out because the document itself is moved into the job.
    const QByteArray address = document.address;
    m_jobs.start(m_controller.intake().config(), std::move(document), [this, alive, address](const IntakeResult &result) {
        FetchSlots &fetch = m_controller.fetchSlots();
        HttpClient *client = alive.data();
        if (!client || !fetch.activeClients().contains(client) || m_controller.state().StopRequested) {
            // Put back while the worker was at it: the picture will be
            // fetched again, so this copy must not stay behind.
            if (result.outcome == IntakeOutcome::PictureSaved)
                QFile::remove(result.record.filePath());
            return;
        }
        record(address, result);
        fetch.releaseRequestDone(client);
    });
}

void DocumentEnd::record(const QByteArray &address, IntakeResult result)
{
    CrawlState &state = m_controller.state();
    SearchStore &store = m_controller.searchStore();
    switch (result.outcome) {
    case IntakeOutcome::PageFetched:
        try {
            store.AppendFetchedPage(address);
        } catch (const SqliteError &) {
            // The page stays unrecorded; at worst it is fetched once more.
        }
        break;
    case IntakeOutcome::PictureSaved: {
        PictureRecord record;
        record.OriginalName = result.record.OriginalName;
        record.WebDirectory = result.record.WebDirectory;
        record.PictureName = result.record.PictureName;
        record.DiskDirectory = result.record.DiskDirectory;
        record.Size = result.record.Size;
        record.Width = result.record.Width;
        record.Height = result.record.Height;
        record.Type = result.record.Type;
        record.Checked = result.record.Checked;
        try {
            store.AppendPicture(record, result.pairRow);
        } catch (const SqliteError &error) {
            // A file without its record would be an orphan nobody can see.
            QFile::remove(result.record.filePath());
            // Turned into a write failure so that the count and the status line below report it as
            // one.
            result.outcome = IntakeOutcome::PictureFailed;
            result.failure = IntakeFailure::Write;
            result.reason = result.record.filePath() + QStringLiteral(": ") + QString::fromUtf8(error.what());
        }
        break;
    }
    case IntakeOutcome::PictureFailed:
        break;
    }

    // Counts the final outcome, after a database failure may have changed it.
    PictureIntake::CountIntake(state, result.outcome, ClassifyUrl(address));
    if (result.outcome == IntakeOutcome::PictureSaved)
        m_controller.intake().handOn(result.record);
    else if (result.failure == IntakeFailure::Folder || result.failure == IntakeFailure::Write)
        m_controller.SetStatus(StatusIdle, result.reason);
    if (!state.StopRequested)
        m_controller.fetchSlots().ShowCounters();
}
