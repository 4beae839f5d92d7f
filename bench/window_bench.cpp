// The main window during a loopback crawl: the longest stall of its event
// loop while the pictures arrive, and the processor time of the whole run
// (window_bench.sh compares it with the command line's over the same site).
//
// Usage: window_bench [--headless] URL
// --headless runs the same crawl through the controller alone, with no
// window: what the window adds is the difference. --no-gauges turns
// "Progress on status bar" off, for what the slot gauges cost. Takes its folders from XDG_DATA_HOME and XDG_CONFIG_HOME; crawls as
// `lumora get URL --depth 3 --within-site --threads 8 --original-names
// --subdir bench` does, through the window's own start command.

#include "platform/appdatafolder.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "platform/userprompts.h"
#include "search/controller/controller.h"
#include "ui/mainwindow.h"
#include "ui/programwindows.h"
#include "ui/urlbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Nothing may wait for a person: every question is answered No and printed.
class PrintedPrompts : public UserPrompts
{
public:
    void warn(const QString &text) override { std::fprintf(stderr, "warning: %s\n", qPrintable(text)); }
    bool confirm(const QString &text) override
    {
        std::fprintf(stderr, "question (No): %s\n", qPrintable(text));
        return false;
    }
};

// A timer that should fire every kTickMs; how late each tick comes is how
// long the event loop was held by something else. Ticks are coarse enough
// that the probe itself costs next to no processor time.
class StallProbe
{
public:
    static constexpr int kTickMs = 5;

    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            const qint64 late = std::max<qint64>(now - m_last - kTickMs * 1000000LL, 0);
            m_lateNs.push_back(late);
            // When in the crawl each stall above the 10 ms aimed at came, to
            // find its cause by.
            if (late > 10000000LL)
                std::fprintf(stderr, "stall of %.1f ms ending %.3f s into the crawl\n", late / 1e6, now / 1e9);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double longestMs() const
    {
        return m_lateNs.empty() ? 0 : *std::max_element(m_lateNs.begin(), m_lateNs.end()) / 1e6;
    }
    double percentileMs(double p) const
    {
        if (m_lateNs.empty())
            return 0;
        std::vector<qint64> sorted = m_lateNs;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, std::size_t(p * sorted.size()))] / 1e6;
    }
    long over(double ms) const
    {
        return std::count_if(m_lateNs.begin(), m_lateNs.end(), [ms](qint64 ns) { return ns > ms * 1e6; });
    }
    std::size_t ticks() const { return m_lateNs.size(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<qint64> m_lateNs;
};

// Names the event behind a stall: every event delivered straight from the
// event loop that takes longer than the 10 ms aimed at is told with its
// receiver's class and name, and, for a queued call, the slot's class.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        QElapsedTimer clock;
        clock.start();
        // Read before delivery: the receiver may be deleted by it.
        const QByteArray what = QByteArray(receiver->metaObject()->className()) + " \""
            + receiver->objectName().toUtf8() + "\" event " + QByteArray::number(int(event->type()));
        const bool delivered = QApplication::notify(receiver, event);
        --m_depth;
        if (const qint64 ns = clock.nsecsElapsed(); ns > 10000000LL)
            std::fprintf(stderr, "slow event of %.1f ms: %s\n", ns / 1e6, what.constData());
        return delivered;
    }

private:
    int m_depth = 0;
};

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char *argv[])
{
    TimedApplication application(argc, argv);
    const bool headless = argc == 3 && qstrcmp(argv[1], "--headless") == 0;
    const bool noGauges = argc == 3 && qstrcmp(argv[1], "--no-gauges") == 0;
    if (argc != 2 && !headless && !noGauges) {
        std::fprintf(stderr, "usage: window_bench [--headless|--no-gauges] URL\n");
        return 2;
    }
    const QString url = QString::fromLocal8Bit(argv[argc - 1]);
    Registry registry(configFolder() + QStringLiteral("/Brackwell/Lumora/registry.conf"));
    MemorySecretStore secrets;
    PrintedPrompts prompts;
    Controller controller(registry, secrets, prompts);
    // A fresh data home may not exist yet; the program creates it, as the
    // window's start does.
    QDir().mkpath(appDataFolder());
    try {
        controller.startUp(appDataFolder());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    SearchParameters p = controller.searchParameters();
    p.maxLevel = 3;
    p.slotCount = 8;
    p.allSites = false;
    p.timeStampedNames = false;
    p.subdirectory = QStringLiteral("bench");
    controller.setSearchParameters(p);

    ProgramWindows windows;
    if (!headless)
        windows = createProgramWindows(controller);
    if (noGauges)
        windows.mainWindow->menu().showSlotProgress->trigger();
    StallProbe probe;
    QElapsedTimer wall;
    double processorAtStart = 0;
    QObject::connect(&controller, &Controller::searchFinished, &application, [&](bool stopped) {
        probe.stop();
        const double cpu = processorSeconds() - processorAtStart;
        std::printf("crawl: %s in %.2f s, %s, %.2f s of processor time (%.2f s in all with start-up)\n",
                    stopped ? "stopped" : "finished", wall.elapsed() / 1000.0, qPrintable(controller.countersText()),
                    cpu, processorSeconds());
        std::printf("event loop: %zu ticks of %d ms; lateness p50 %.2f ms, p99 %.2f ms, longest %.2f ms; "
                    "%ld over 20 ms\n",
                    probe.ticks(), StallProbe::kTickMs, probe.percentileMs(0.5), probe.percentileMs(0.99),
                    probe.longestMs(), probe.over(20));
        std::fflush(stdout);
        QCoreApplication::exit(stopped ? 1 : 0);
    });
    // Once the window is up and its first paint is done.
    QTimer::singleShot(500, &controller, [&] {
        processorAtStart = processorSeconds();
        wall.start();
        probe.start();
        if (headless) {
            controller.setUrlText(url);
            controller.getAnyPictures();
        } else {
            windows.mainWindow->urlBar()->urlBox()->setEditText(url);
            windows.mainWindow->menu().getAnyPictures->trigger();
        }
    });
    return application.exec();
}
