/*
 * Drives one search to its end and turns the way it ended into an outcome, an exit status and a
 * closing report. run() installs SIGINT/SIGTERM handlers that only write a byte to a pipe; a
 * QSocketNotifier on the pipe's read end brings the signal into the event loop, where onSignal
 * asks the controller to stop. A 250 ms watcher stops a run that stays idle, and an optional
 * single-shot timer stops it at --max-time. run() reads the flags these set (m_stoppedIdle,
 * m_timedOut, m_ended, m_stopped) after the loop to choose the Outcome; callers then pass that
 * outcome to exitStatus and report.
 */
#include "cli/searchrunner.h"

#include "cli/shellwords.h"

#include "search/controller/controller.h"
#include "cli/clisession.h"
#include "cli/progressview.h"
#include "search/views/opensearchview.h"
#include "search/views/searchsummary.h"
#include "store/runrecord.h"
#include "store/storerecords.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {
// The pipe connects the signal handler to the event loop: the handler writes a byte and the
// notifier does the rest. It is created once and reused by later runs.
int g_signalPipe[2] = {-1, -1};
// Counts every stop signal received; from the second one on, the handler exits with 130 without
// waiting for the stop.
std::atomic<int> g_signalCount{0};

// Uses only an atomic, _exit and write, which may be called from a signal handler. The write's
// result is ignored: on a full non-blocking pipe the byte is dropped, and a byte already pending
// is enough to wake the notifier.
extern "C" void onStopSignal(int)
{
    // The second Ctrl-C does not wait for the stop to complete.
    if (g_signalCount.fetch_add(1) >= 1)
        _exit(130);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(g_signalPipe[1], &byte, 1);
}

void installSignalHandlers()
{
    // If pipe2 fails, no handler is installed and the signals keep their previous action.
    // O_NONBLOCK lets both the handler and onSignal use the pipe without blocking.
    if (g_signalPipe[0] < 0 && pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action
    {
    };
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupts instead of making them fail with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void restoreSignalHandlers()
{
    // Puts back the default actions rather than any earlier ones, so a Ctrl-C after the runner is
    // gone ends the program.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

// A run whose active client list stays empty this many watch ticks has
// nothing more to fetch.
constexpr int kIdleTicks = 4;
// With kIdleTicks of 4, a run that stays idle is stopped after about one second (4 × 250 ms).
constexpr int kWatchMs = 250;
} // namespace

SearchRunner::SearchRunner(CliSession &session, ProgressView &view, std::FILE *out, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_view(view)
    , m_out(out)
{ }

SearchRunner::~SearchRunner()
{
    restoreSignalHandlers();
}

// Returns without entering the loop when startCommand leaves no search running. In that case a
// recorded failure or fault wins, a search that already ended is judged by its stop flag and its
// ledger, and a search that never began is NotStarted.
SearchRunner::Outcome SearchRunner::run(const std::function<void()> &startCommand, int maxTimeSeconds)
{
    Controller &controller = m_session.controller();
    QEventLoop loop;
    // Connected before startCommand runs, so a search that ends inside the command still sets
    // m_ended. The connection uses loop as its context, so it is dropped when loop goes out of
    // scope.
    connect(&controller, &Controller::searchFinished, &loop, [&](bool stopped) {
        m_ended = true;
        m_stopped = stopped;
        loop.quit();
    });

    installSignalHandlers();
    // Because of this notifier, stopSearch is called from the event loop and never from inside the
    // signal handler.
    QSocketNotifier notifier(g_signalPipe[0], QSocketNotifier::Read);
    connect(&notifier, &QSocketNotifier::activated, this, &SearchRunner::onSignal);

    // Timing starts before the command, so seconds() includes the start itself.
    m_runTime.start();
    startCommand();
    // The run goes on: what was held is no reason it failed.
    if (controller.searchRunning())
        m_session.prompts().releaseHeldWarnings();
    if (!controller.searchRunning()) {
        if (!controller.runFailure().isEmpty())
            return Outcome::Failed;
        if (!controller.runFault().isEmpty())
            return Outcome::Faulted;
        // Example: a search that ended inside startCommand, with no stop, no waiting address and
        // no failed picture, gives Finished; with 3 addresses still waiting, it gives Unfinished.
        return m_ended ? (m_stopped ? Outcome::Stopped : byLedger(Outcome::Finished)) : Outcome::NotStarted;
    }

    QTimer watcher;
    connect(&watcher, &QTimer::timeout, this, &SearchRunner::watch);
    watcher.start(kWatchMs);
    QTimer limit;
    limit.setSingleShot(true);
    // A value of 0 or less sets no bound. With 90, a 90000 ms single shot sets m_timedOut and asks
    // for a stop, and the loop then ends on searchFinished like any other stop.
    if (maxTimeSeconds > 0) {
        connect(&limit, &QTimer::timeout, this, [this] {
            m_timedOut = true;
            m_session.controller().stopSearch();
        });
        limit.start(maxTimeSeconds * 1000);
    }
    // Skipped when searchFinished has already arrived, because a quit() issued before exec() does
    // not end a later exec().
    if (!m_ended)
        loop.exec();
    watcher.stop();
    limit.stop();
    m_view.finish();

    // Checked in order: failure, fault, idle stop, time limit, then the stop flag. An idle stop
    // and a timeout both go through stopSearch, so they are tested before m_stopped, which they
    // may also set.
    if (!controller.runFailure().isEmpty())
        return Outcome::Failed;
    if (!controller.runFault().isEmpty())
        return Outcome::Faulted;
    if (m_stoppedIdle)
        return byLedger(Outcome::NothingToFetch);
    if (m_timedOut)
        return Outcome::TimedOut;
    return m_stopped ? Outcome::Stopped : byLedger(Outcome::Finished);
}

// Refines a run that ended without a user stop. Any waiting address in the ledger makes it
// Unfinished; otherwise any failed picture makes it SomeFailed; otherwise the given outcome
// stands. Example: 0 waiting and 2 failed gives SomeFailed, exit status 4.
SearchRunner::Outcome SearchRunner::byLedger(Outcome ended) const
{
    Controller &controller = m_session.controller();
    if (controller.openSearchView().ledger().waiting() > 0)
        return Outcome::Unfinished;
    // The failures the summary line counts: every run's for a search
    // continued, the big pictures' own for a big-pictures run.
    if (controller.counts().picturesFailed > 0)
        return Outcome::SomeFailed;
    return ended;
}

void SearchRunner::printSummary(const SearchSummary &summary) const
{
    // Each block is printed only when it has content, so a run with no skips, no scripts line and
    // no folder adds nothing.
    const QStringList skipped = summary.commandLineRefusalLines();
    if (!skipped.isEmpty())
        std::fprintf(m_out, "skipped by the filters:\n");
    for (const QString &line : skipped)
        std::fprintf(m_out, "  %s\n", qPrintable(line));
    const QString scripts = summary.commandLineScriptsLine();
    if (!scripts.isEmpty())
        std::fprintf(m_out, "%s\n", qPrintable(scripts));
    if (!summary.folder.isEmpty())
        std::fprintf(m_out, "pictures in: %s\n", qPrintable(summary.folder));
}

QString SearchRunner::outcomeName(Outcome outcome)
{
    // Several outcomes share a name: SomeFailed reads as finished, TimedOut as stopped and Faulted
    // as error.
    switch (outcome) {
    case Outcome::Finished:
    case Outcome::SomeFailed:
        return QStringLiteral("finished");
    case Outcome::Unfinished:
        return QStringLiteral("unfinished");
    case Outcome::Stopped:
    case Outcome::TimedOut:
        return QStringLiteral("stopped");
    case Outcome::NothingToFetch:
        return QStringLiteral("nothing-to-fetch");
    case Outcome::Failed:
        return QStringLiteral("failed");
    case Outcome::Faulted:
        return QStringLiteral("error");
    case Outcome::NotStarted:
        // NotStarted falls through to the return below, which also covers any value outside the
        // listed cases.
        break;
    }
    return QStringLiteral("not-started");
}

void SearchRunner::onSignal()
{
    char buffer[16];
    // Drains every pending byte, so signals that arrived together give one stop message. Because
    // the pipe is non-blocking, read returns -1 once the pipe is empty instead of waiting.
    while (read(g_signalPipe[0], buffer, sizeof buffer) > 0) { }
    // Cleared first so that the stop message does not land in the middle of a progress line.
    m_view.clearLine();
    std::fputs("lumora: stopping (press Ctrl-C again to quit at once)\n", stderr);
    std::fflush(stderr);
    m_session.controller().stopSearch();
}

// Counts consecutive ticks in which a search is running but nothing is in flight, resting or
// waiting for a host; a busy tick, or a search that is not running, resets the count. On the
// fourth idle tick in a row it marks the run as idle-stopped and asks for a stop, which run
// reports as NothingToFetch.
void SearchRunner::watch()
{
    Controller &controller = m_session.controller();
    // Between two requests to a host with a delay nothing runs for a while:
    // the run is waiting, not idle.
    if (!controller.searchRunning() || controller.runningRequests() > 0 || controller.restingAddresses() > 0
        || controller.waitingForAHost()) {
        m_idleChecks = 0;
        return;
    }
    if (++m_idleChecks < kIdleTicks)
        return;
    m_stoppedIdle = true;
    controller.stopSearch();
}

int SearchRunner::exitStatus(Outcome outcome) const
{
    // 0 for a clean end, NothingToFetch included; 4 for SomeFailed and 5 for Unfinished; 130 for a
    // stop or a timeout, the same status as the second-Ctrl-C exit; 1 for NotStarted, Failed,
    // Faulted and any other value.
    switch (outcome) {
    case Outcome::Finished:
    case Outcome::NothingToFetch:
        return 0;
    case Outcome::SomeFailed:
        return kExitSomeFailed;
    case Outcome::Unfinished:
        return kExitUnfinished;
    case Outcome::Stopped:
    case Outcome::TimedOut:
        return 130;
    case Outcome::NotStarted:
    case Outcome::Failed:
    case Outcome::Faulted:
        break;
    }
    return 1;
}

void SearchRunner::report(Outcome outcome) const
{
    Controller &controller = m_session.controller();
    const QString name = controller.pageTitle();
    const QString counters = controller.countersText();
    // Named only when there are any, as on the counters.
    const int duplicates = controller.counts().picturesDuplicated;
    // Builds one suffix of extra counts that follows the failed count, each added only when above
    // zero. Example: 1 duplicate and 3 refused give ", 1 duplicate, 3 refused".
    QString duplicated =
        duplicates > 0 ? QStringLiteral(", %1 duplicate%2").arg(duplicates).arg(duplicates == 1 ? "" : "s") : QString();
    if (const int refused = controller.counts().addressesRefused; refused > 0)
        duplicated += QStringLiteral(", %1 refused").arg(refused);
    if (const int skipped = controller.counts().addressesSkipped; skipped > 0)
        duplicated += QStringLiteral(", %1 skipped").arg(skipped);
    if (const int unrendered = controller.counts().pagesUnrendered; unrendered > 0)
        duplicated +=
            QStringLiteral(", %1 page%2 read without scripts").arg(unrendered).arg(unrendered == 1 ? "" : "s");
    if (const int contained = controller.counts().pagesContained; contained > 0)
        duplicated += QStringLiteral(", %1 page%2 with requests refused").arg(contained).arg(contained == 1 ? "" : "s");
    switch (outcome) {
    case Outcome::Finished:
    case Outcome::SomeFailed:
        // The temporaries behind qPrintable live until the end of the whole fprintf call, so the
        // hint pointer stays valid while it is printed.
        std::fprintf(m_out, "finished \"%s\": %d saved, %d failed%s (%s)%s\n", qPrintable(name),
                     controller.counts().picturesSaved, controller.counts().picturesFailed, qPrintable(duplicated),
                     qPrintable(counters),
                     outcome == Outcome::SomeFailed
                         ? qPrintable(QStringLiteral("; why: %1").arg(commandHint("failures", name)))
                         : "");
        break;
    case Outcome::Unfinished: {
        // The waiting count is cast to long long to match %lld.
        const LedgerFigures ledger = controller.openSearchView().ledger();
        std::fprintf(m_out,
                     "unfinished \"%s\": %lld addresses still waiting that the run could not start: %d saved, "
                     "%d failed%s (%s); resume with: %s\n",
                     qPrintable(name), static_cast<long long>(ledger.waiting()), controller.counts().picturesSaved,
                     controller.counts().picturesFailed, qPrintable(duplicated), qPrintable(counters),
                     qPrintable(commandHint("continue", name)));
        break;
    }
    case Outcome::Stopped:
    case Outcome::TimedOut:
        std::fprintf(m_out, "stopped \"%s\"%s: %d saved, %d failed%s (%s); resume with: %s\n", qPrintable(name),
                     outcome == Outcome::TimedOut ? " after --max-time" : "", controller.counts().picturesSaved,
                     controller.counts().picturesFailed, qPrintable(duplicated), qPrintable(counters),
                     qPrintable(commandHint("continue", name)));
        break;
    case Outcome::Faulted:
        // The error line above said why.
        std::fprintf(m_out,
                     "stopped \"%s\" on an error: %d saved, %d failed%s (%s); once it is mended, resume with: "
                     "%s\n",
                     qPrintable(name), controller.counts().picturesSaved, controller.counts().picturesFailed,
                     qPrintable(duplicated), qPrintable(counters), qPrintable(commandHint("continue", name)));
        break;
    case Outcome::NothingToFetch:
        std::fprintf(m_out,
                     "nothing to fetch for \"%s\": no waiting address is left (a ticked thumbnail whose link "
                     "leads to a page is skipped with --extended-depth 0 (Options > Search > Extended Depth)); the run "
                     "was stopped\n",
                     qPrintable(name));
        break;
    case Outcome::Failed:
        // Its warning was the one line that says why.
        break;
    case Outcome::NotStarted:
        // A refused start has already printed its warning as the reason.
        if (m_session.prompts().warnings().isEmpty())
            std::fputs("lumora: error: the search did not start\n", stderr);
        break;
    }
    // The summary follows every outcome except NotStarted, Failed and NothingToFetch.
    if (outcome != Outcome::NotStarted && outcome != Outcome::Failed && outcome != Outcome::NothingToFetch)
        printSummary(controller.summary());
    std::fflush(m_out);
}
