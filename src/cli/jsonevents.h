#pragma once

#include <QJsonObject>
#include <QObject>

#include <cstdio>

class Controller;
struct AddressEndReport;
struct SearchSummary;

// --json: one JSON object a line on standard output for every address of
// the run that was saved, recorded as a duplicate, refused, failed or
// skipped, and one summary object at the end. Each line is written whole
// and flushed, so a script can read it as it comes.
class JsonEvents : public QObject
{
    Q_OBJECT

public:
    JsonEvents(Controller &controller, std::FILE *out, QObject *parent = nullptr);

    // The last line: how the run ended (outcome: finished, unfinished,
    // stopped, failed, not-started, nothing-to-fetch) and its counts.
    void writeSummary(const QString &outcome, int exitStatus, const QString &searchName, const SearchSummary &summary,
                      double seconds);

    // The last line of a command that ended before any run began (a wrong
    // name, the workspace busy, nothing to continue).
    void writeNotStarted(int exitStatus);
    bool summaryWritten() const { return m_summaryWritten; }

    static QJsonObject eventOf(const AddressEndReport &report);

private:
    void write(const QJsonObject &object);

    std::FILE *m_out;
    bool m_summaryWritten = false;
};
