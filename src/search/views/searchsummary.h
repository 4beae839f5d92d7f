#pragma once

#include "store/runrecord.h"

#include <QList>
#include <QString>

class CrawlCounters;
struct SearchParameters;

// What the end of a run tells the person: the counts, what each filter kept
// out with the setting that changes it, and the folder the pictures went to.
// Both front ends format this one value, so the window and the command line
// say the same thing.
struct SearchSummary
{
    // One filter's refusals in the run. what reads after the count
    // ("larger than the 300 KB limit"); option is where the window changes
    // it, flag the command line's way; either is empty when there is none.
    struct Refusal
    {
        int count = 0;
        QString what;
        QString option;
        QString flag;

        bool operator==(const Refusal &) const = default;
    };

    SearchCounts counts;
    QList<Refusal> refusals; // only the filters that refused any
    QString folder; // where the pictures were saved
    // Pages that gave nothing read as served and seem built by their
    // scripts, in a run without them.
    int pagesNeedingScripts = 0;
    // Addresses the run left waiting, as the store counts them at its end:
    // a run that left any is unfinished, however it ended.
    qint64 leftWaiting = 0;

    // counts: the search's, from its ledger; counters: the run's, by
    // filter; parameters: the limits the run was given (a thumbnails run's
    // maximum is the thumbnail's own); folder: the run's.
    static SearchSummary of(const SearchCounts &counts, const CrawlCounters &counters,
                            const SearchParameters &parameters, bool thumbnailsRun, const QString &folder);

    // "14 larger than the 300 KB limit: Options > Search": one per
    // refusal, with the window's option or the command line's flag.
    QStringList windowRefusalLines() const;
    QStringList commandLineRefusalLines() const;
    // What to do about pages built by scripts, naming the window's option
    // or the command line's flag; empty when there were none.
    QString windowScriptsLine() const;
    QString commandLineScriptsLine() const;
    // The status text at the end of a run: how it ended, what was saved
    // where and what the filters skipped.
    QString windowText(bool stopped) const;
    // How the run ended in a word: "Stopped", "Unfinished" or "Finished".
    QString endWord(bool stopped) const;
};
