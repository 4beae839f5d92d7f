/*
 * Turns the controller's per-address end reports into JSON lines on a chosen stream, and writes
 * one closing summary line per run. The constructor connects addressEnded, so each report is
 * written as soon as it arrives. eventOf builds the object and can be used without an instance.
 * writeSummary or writeNotStarted writes the last line and sets a flag the caller can read through
 * summaryWritten. Every line goes through write, which keeps each object on one line and flushes.
 */
#include "cli/jsonevents.h"

#include "search/controller/controller.h"
#include "search/views/searchsummary.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Failed, and any value not listed, fall through to failed.
QString endName(AddressEndReport::End end)
{
    switch (end) {
    case AddressEndReport::End::Saved:
        return QStringLiteral("saved");
    case AddressEndReport::End::Duplicate:
        return QStringLiteral("duplicate");
    case AddressEndReport::End::Refused:
        return QStringLiteral("refused");
    case AddressEndReport::End::Skipped:
        return QStringLiteral("skipped");
    case AddressEndReport::End::Unrendered:
        return QStringLiteral("unrendered");
    case AddressEndReport::End::Contained:
        return QStringLiteral("contained");
    case AddressEndReport::End::Failed:
        break;
    }
    return QStringLiteral("failed");
}
} // namespace

JsonEvents::JsonEvents(Controller &controller, std::FILE *out, QObject *parent)
    : QObject(parent)
    , m_out(out)
{
    connect(&controller, &Controller::addressEnded, this,
            [this](const AddressEndReport &report) { write(eventOf(report)); });
}

// Every event carries event, kind, address and referrer. A saved picture, for example, yields
// {"event":"saved","kind":"picture",...} plus file, bytes, width and height.
QJsonObject JsonEvents::eventOf(const AddressEndReport &report)
{
    QJsonObject event{
        {QStringLiteral("event"), endName(report.end)},
        {QStringLiteral("kind"), report.picture ? QStringLiteral("picture") : QStringLiteral("page")},
        {QStringLiteral("address"), QString::fromUtf8(report.address)},
        {QStringLiteral("referrer"), QString::fromUtf8(report.referrer)},
    };
    switch (report.end) {
    case AddressEndReport::End::Saved:
    case AddressEndReport::End::Duplicate:
        event.insert(QStringLiteral("file"), report.file);
        event.insert(QStringLiteral("bytes"), report.bytes);
        event.insert(QStringLiteral("width"), report.width);
        event.insert(QStringLiteral("height"), report.height);
        break;
    // Every other end adds only the reason text.
    case AddressEndReport::End::Refused:
    case AddressEndReport::End::Failed:
    case AddressEndReport::End::Skipped:
    case AddressEndReport::End::Unrendered:
    case AddressEndReport::End::Contained:
        event.insert(QStringLiteral("reason"), report.reason);
        break;
    }
    return event;
}

void JsonEvents::writeSummary(const QString &outcome, int exitStatus, const QString &searchName,
                              const SearchSummary &summary, double seconds)
{
    // Set before writing, so summaryWritten is true from the moment this is called.
    m_summaryWritten = true;
    QJsonArray filters;
    // One object per refusal, holding its count, a description and the option flag behind it.
    for (const SearchSummary::Refusal &refusal : summary.refusals) {
        filters.append(QJsonObject{{QStringLiteral("count"), refusal.count},
                                   {QStringLiteral("what"), refusal.what},
                                   {QStringLiteral("option"), refusal.flag}});
    }
    const SearchCounts &counts = summary.counts;
    write(QJsonObject{
        {QStringLiteral("event"), QStringLiteral("summary")},
        {QStringLiteral("outcome"), outcome},
        {QStringLiteral("search"), searchName},
        {QStringLiteral("saved"), counts.picturesSaved},
        {QStringLiteral("failed"), counts.picturesFailed},
        {QStringLiteral("refused"), counts.addressesRefused},
        {QStringLiteral("skipped"), counts.addressesSkipped},
        {QStringLiteral("duplicates"), counts.picturesDuplicated},
        {QStringLiteral("unrendered"), counts.pagesUnrendered},
        {QStringLiteral("contained"), counts.pagesContained},
        {QStringLiteral("needing_scripts"), summary.pagesNeedingScripts},
        {QStringLiteral("filters"), filters},
        {QStringLiteral("seconds"), seconds},
        {QStringLiteral("folder"), summary.folder},
        {QStringLiteral("exit_status"), exitStatus},
    });
}

void JsonEvents::writeNotStarted(int exitStatus)
{
    m_summaryWritten = true;
    // The not-started summary carries only the outcome and the exit status, with no counts or
    // search name.
    write(QJsonObject{{QStringLiteral("event"), QStringLiteral("summary")},
                      {QStringLiteral("outcome"), QStringLiteral("not-started")},
                      {QStringLiteral("exit_status"), exitStatus}});
}

void JsonEvents::write(const QJsonObject &object)
{
    // Compact JSON has no line breaks, so the added newline ends exactly one object; the flush
    // hands each line to a reader without waiting for the buffer to fill.
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fwrite(line.constData(), 1, size_t(line.size()), m_out);
    std::fputc('\n', m_out);
    std::fflush(m_out);
}
