#include "pictures/documentend.h"

#include "app/controller.h"
#include "crawl/httpclient.h"
#include "crawl/sqliteerror.h"
#include "html/urlclass.h"

#include <QFile>

DocumentEnd::DocumentEnd(Controller &controller)
    : m_controller(controller)
{
}

void DocumentEnd::HttpCli1DocEnd(int slot, HttpClient *client)
{
    CrawlState &state = m_controller.state();
    if (state.StopRequested)
        return;
    FetchSlots &fetch = m_controller.fetchSlots();
    SearchStore &store = m_controller.searchStore();
    SlotState &slotState = fetch.slot(slot);
    slotState.DocumentText = client->body();

    const HttpOutcome &outcome = client->outcome();
    FetchedDocument document;
    document.address = client->address();
    document.referrer = client->request().referrer;
    document.responseClass = slotState.ResponseClass;
    document.body = client->body();
    document.pairReference = slotState.PairReference;
    // An abort or a body cut at the page limit is no whole transfer either.
    document.transfer.curlResult = outcome.aborted || outcome.bodyCut ? (outcome.result ? int(outcome.result) : -1)
                                                                      : int(outcome.result);
    document.transfer.httpStatus = int(outcome.httpStatus);
    document.transfer.declaredLength = outcome.declaredLength < 0 ? 0 : outcome.declaredLength;
    document.transfer.receivedBytes = outcome.bytesReceived;

    IntakeResult result = m_controller.intake().take(document);
    switch (result.outcome) {
    case IntakeOutcome::PageFetched:
        try {
            store.AppendFetchedPage(document.address);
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
            result.outcome = IntakeOutcome::PictureFailed;
            result.failure = IntakeFailure::Write;
            result.reason = result.record.filePath() + QStringLiteral(": ") + QString::fromUtf8(error.what());
        }
        break;
    }
    case IntakeOutcome::PictureFailed:
        break;
    }

    PictureIntake::CountIntake(state, result.outcome, ClassifyUrl(document.address));
    if (result.outcome == IntakeOutcome::PictureSaved)
        m_controller.intake().handOn(result.record);
    else if (result.failure == IntakeFailure::Folder || result.failure == IntakeFailure::Write)
        m_controller.SetStatus(StatusIdle, result.reason);
    if (!state.StopRequested)
        fetch.ShowCounters();
}
