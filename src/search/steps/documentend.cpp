#include "search/steps/documentend.h"

#include "html/urlclass.h"
#include "net/fetchslots.h"
#include "net/httpclient.h"
#include "pictures/pictureintake.h"
#include "search/steps/bigpicturethumbnails.h"
#include "search/steps/crawlcounters.h"
#include "search/controller/crawldisplay.h"
#include "search/steps/crawlstate.h"
#include "search/steps/picturebodysink.h"
#include "search/steps/sitewatch.h"
#include "search/steps/searchfinish.h"
#include "store/crawlstore.h"

#include <QFile>
#include <QPointer>

namespace {
AddressEndReport keptReport(AddressEndReport::End end, const QByteArray &address, const QByteArray &referrer,
                            const PictureRecord &picture)
{
    AddressEndReport report;
    report.end = end;
    report.address = address;
    report.referrer = referrer;
    report.file = picture.filePath();
    report.bytes = picture.size;
    report.width = picture.width;
    report.height = picture.height;
    return report;
}
} // namespace

DocumentEnd::DocumentEnd(const Parts &parts, Guard guard)
    : m_(parts)
    , m_guard(std::move(guard))
{
    if (!m_guard)
        m_guard = [](const std::function<void()> &step) { step(); };
}

FetchedDocument DocumentEnd::fetchedDocument(const FetchSlots &fetch, int slot, const HttpClient &client)
{
    const SlotState &s = fetch.slot(slot);
    FetchedDocument document;
    document.address = client.address();
    document.referrer = client.request().referrer;
    document.responseClass = s.responseClass;
    document.body = client.body();
    document.bodyFile = PictureBodySink::fileOf(client.bodySink());
    document.pairReference = s.pairReference;
    document.givenWidth = s.givenWidth;
    document.givenHeight = s.givenHeight;
    // An abort or a body cut at its limit is no whole transfer either.
    const HttpOutcome &outcome = client.outcome();
    document.transfer.curlResult =
        outcome.aborted || outcome.bodyCut ? (outcome.result ? int(outcome.result) : -1) : int(outcome.result);
    document.transfer.httpStatus = int(outcome.httpStatus);
    document.transfer.failureText = outcome.failureText();
    document.transfer.declaredLength = s.contentLength;
    document.transfer.receivedBytes = outcome.bytesReceived;
    return document;
}

void DocumentEnd::handleTransferEnd(int slot, HttpClient *client)
{
    // Not the site's answer, a login refused, or the site is down: request
    // done stops the search, and the address waits.
    if (m_.state.phase.stopRequested() || client->outcome().proxyRefusedLogin() || client->siteRefusedLogin()
        || m_.siteWatch.siteIsDown(*client))
        return;
    // Tried again later: neither taken in nor failed now.
    if (m_.siteWatch.triedAgain(m_.fetch.slot(slot), *client))
        return;
    FetchedDocument document = fetchedDocument(m_.fetch, slot, *client);
    const SlotState &state = m_.fetch.slot(slot);
    const qint64 queueKey = state.picture ? state.queueKey : 0;
    if (document.responseClass == UrlPage) {
        record(slot, document.address, document.referrer, m_.intake.take(document), queueKey);
        return;
    }
    m_.fetch.holdRequestDone(client);
    const QPointer<HttpClient> alive(client);
    const QByteArray address = document.address;
    m_jobs.start(m_.intake.config(), std::move(document), [this, alive, address, queueKey](const IntakeResult &result) {
        m_guard([&] { answer(alive.data(), address, result, queueKey); });
    });
}

void DocumentEnd::answer(HttpClient *client, const QByteArray &address, const IntakeResult &result, qint64 queueKey)
{
    if (!client || !m_.fetch.activeClients().contains(client) || m_.state.phase.stopRequested()) {
        // Put back while the worker was at it: the picture will be fetched
        // again, so this copy must not stay behind.
        if (result.outcome == IntakeOutcome::PictureSaved)
            QFile::remove(result.temporaryPath);
        return;
    }
    record(client->tag(), address, client->request().referrer, result, queueKey);
    // A fault stopped the search and put the request back already.
    if (m_.state.phase.stopRequested() || !m_.fetch.activeClients().contains(client))
        return;
    m_.fetch.releaseRequestDone(client);
}

bool DocumentEnd::recordedAsDuplicate(int slot, const QByteArray &address, const QByteArray &referrer,
                                      const IntakeResult &result, qint64 queueKey)
{
    if (!m_.intake.settings().skipDuplicates)
        return false;
    // The lookup sees the records of the open group too: two equal pictures
    // committed together still give one file.
    const std::optional<PictureRecord> saved = m_.store.pictureWithBytes(result.record.digest, result.record.size);
    if (!saved)
        return false;
    // Its bytes wait under a name no picture has; the equal bytes are kept
    // under the saved picture's name. Should recording fail, the picture
    // still waits and is fetched again.
    QFile::remove(result.temporaryPath);
    try {
        m_.store.appendDuplicate(address, *saved, result.pairRow, queueKey);
        m_.thumbnails.bigPictureKept(address, referrer, true);
    } catch (const std::exception &error) {
        m_.finish.stopOnFault(QString::fromUtf8(error.what()));
        return true;
    }
    m_.fetch.noteKept(slot);
    // Counted once its row is committed, as a saved picture is.
    m_.store.announceAfterCommit([this, picture = m_.fetch.slot(slot).picture,
                                  report = keptReport(AddressEndReport::End::Duplicate, address, referrer, *saved)] {
        m_.counters.addressEnded(picture, CrawlCounters::End::Duplicate);
        m_.display.reportAddressEnd(report);
    });
    return true;
}

void DocumentEnd::record(int slot, const QByteArray &address, const QByteArray &referrer, IntakeResult result,
                         qint64 queueKey)
{
    switch (result.outcome) {
    case IntakeOutcome::PageFetched:
        // A page counts as fetched once its links are admitted: the
        // scheduler records it when its request ends.
        break;
    case IntakeOutcome::PictureSaved:
        if (recordedAsDuplicate(slot, address, referrer, result, queueKey))
            return;
        // The record goes in with its waiting record gone in the same step,
        // while the file waits under a name no picture has; only then does
        // the file get its name. After a crash a picture is saved or still
        // waiting, never both, and no half file bears a picture's name.
        // A store that refuses the record leaves no file behind.
        placePicture(
            result,
            [&](const PictureRecord &record) {
                result.record.id = m_.store.appendPicture(record, result.pairRow, queueKey);
                m_.thumbnails.bigPictureKept(address, referrer, false);
            },
            [this](std::function<void()> step) { m_.store.afterCommitOnAnyThread(std::move(step)); });
        break;
    case IntakeOutcome::PictureFailed:
        break;
    }

    // Every later picture would fail the same way: counting each as failed
    // would empty the waiting table into the failed count.
    if (result.failure == IntakeFailure::Folder || result.failure == IntakeFailure::Write) {
        m_.finish.stopOnFault(result.reason);
        return;
    }
    if (result.outcome == IntakeOutcome::PictureFailed) {
        // Intake names the address before its reason; the row keeps them
        // apart. The scheduler lists it when the request is done.
        const QString prefix = QString::fromUtf8(address) + QStringLiteral(": ");
        const QString reason = result.reason.startsWith(prefix) ? result.reason.mid(prefix.size()) : result.reason;
        using Refusal = SlotState::ReadRefusal;
        if (result.failure == IntakeFailure::BelowMinimumSize)
            m_.fetch.noteRefusedOnReading(slot, reason, Refusal::BelowMinimumPixels);
        else if (result.failure == IntakeFailure::TooManyPixels)
            m_.fetch.noteRefusedOnReading(slot, reason, Refusal::TooManyPixels);
        else if (result.failure == IntakeFailure::TypeSwitchedOff)
            m_.fetch.noteRefusedOnReading(slot, reason, Refusal::TypeSwitchedOff);
        else
            m_.fetch.noteEnd(slot, reason);
    }
    if (result.outcome == IntakeOutcome::PictureSaved) {
        m_.fetch.noteKept(slot);
        // Counted and shown once its row is committed and its file, and
        // every file committed with it, has its name: a group a full disk
        // refuses leaves its pictures waiting, and counted as waiting.
        m_.store.announceAfterCommit(
            [this, picture = m_.fetch.slot(slot).picture, record = result.record, address, referrer] {
                m_.counters.addressEnded(picture, CrawlCounters::End::Saved);
                m_.intake.handOn(record);
                m_.display.reportAddressEnd(keptReport(AddressEndReport::End::Saved, address, referrer, record));
            });
    }
}
