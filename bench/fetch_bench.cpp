// Fetch benchmark: 2,000 files of 50 KB served by nginx on 127.0.0.1,
// fetched through the fetch slots with 8 slots busy, and the same list
// fetched by `curl --parallel --parallel-max 8`. Prints both wall times,
// their ratio (medians over several runs) and the longest gap between
// ticks of a 10 ms timer while the slots ran.
//
// Usage: fetch_bench [runs] [files]

#include "net/fetchcontext.h"
#include "net/fetchslots.h"
#include "settings/settingsrecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int FileSize = 50 * 1024;
constexpr int SlotCount = 8;

int freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Tries a connection about every 120 ms (a 100 ms connect wait, then a 20 ms sleep) until
// something accepts on the port or timeoutMs has passed.
bool waitForPort(int port, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (socket.waitForConnected(100))
            return true;
        QThread::msleep(20);
    }
    return false;
}

// Results of one slot run: wall and CPU seconds, the longest gap between 10 ms ticks, the fetches
// answered, and how many of them came back whole with exactly FileSize bytes.
struct SlotRun
{
    double seconds = 0;
    double cpuSeconds = 0;
    qint64 longestStallMs = 0;
    int fetched = 0;
    int whole = 0;
};

// A run that never stops and shows nothing.
struct QuietRun : FetchContext
{
    bool stopRequested() const override { return false; }
    bool thumbnailsRun() const override { return false; }
};

// Keeps the slots full. startNext fills free slots from the list in order, and each finished
// request releases its slot and client and then starts the next address. So at most SlotCount
// fetches are in flight at once. The loop quits once every address has been answered, or after 120
// s in any case.
SlotRun runSlots(const std::vector<QByteArray> &urls)
{
    QuietRun state;
    SearchParameters parameters;
    SystemSettings system;
    parameters.slotCount = SlotCount;
    parameters.maxPictureSize = 300;
    FetchSlots fetch(state, parameters, system);
    fetch.resetSlots(SlotCount);

    SlotRun run;
    std::size_t next = 0;
    // takeFreeSlot is called only while freeCount is above zero. Each address gets the record
    // fields appended before decodeLinkRecord turns it into a fetch request.
    const auto startNext = [&] {
        while (next < urls.size() && fetch.freeCount() > 0) {
            const int slot = fetch.takeFreeSlot(true);
            fetch.startFetch(fetchRequestOf(decodeLinkRecord(urls[next++] + "|0|0|0|0|*#http://127.0.0.1/index.html|")),
                             slot, 0);
        }
    };
    QEventLoop loop;
    fetch.onRequestDone([&](int slot, HttpClient *client) {
        ++run.fetched;
        // Only a whole body of exactly FileSize bytes counts, so a cut or padded answer shows up
        // as whole below fetched in the run line.
        if (client->outcome().wholeBody() && client->body().size() == FileSize)
            ++run.whole;
        fetch.releaseSlot(slot);
        fetch.releaseClient(client);
        startNext();
        if (run.fetched >= int(urls.size()))
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QElapsedTimer tickClock;
    // Each tick stores the time since the previous tick. With a 10 ms interval, a gap of 45 ms
    // means the loop was held about 35 ms past its tick.
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { run.longestStallMs = std::max(run.longestStallMs, tickClock.restart()); });

    // Process CPU time, user plus system, is read before and after and subtracted. For example,
    // 1.2 s + 0.3 s before and 2.0 s + 0.5 s after gives 1.0 s for the run.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const double cpuBefore = double(before.ru_utime.tv_sec + before.ru_stime.tv_sec)
        + double(before.ru_utime.tv_usec + before.ru_stime.tv_usec) / 1e6;
    QElapsedTimer wall;
    wall.start();
    // The tick clock starts with the ticker, so the first gap counts from the run's start and not
    // from setup.
    tickClock.start();
    ticker.start();
    startNext();
    // A bound on the run. If some request never reports done, the run still ends after 120 s, with
    // fetched below the list size.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    run.seconds = double(wall.nsecsElapsed()) / 1e9;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6 - cpuBefore;
    ticker.stop();
    return run;
}

// The same 10 ms timer on an idle event loop: what the machine itself
// adds to the gaps (other processes, the scheduler).
qint64 idleStall(int milliseconds)
{
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(10);
    QElapsedTimer tickClock;
    qint64 longest = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, tickClock.restart()); });
    QElapsedTimer wall;
    wall.start();
    tickClock.start();
    ticker.start();
    // Waits for events in steps of at most 50 ms until the time is up, so the timer fires on an
    // idle loop without exec.
    while (wall.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return longest;
}

// Gives the wall time of one curl run over every address in the config. Whether curl started or
// finished within 120 s is not checked, so the time is whatever elapsed.
double runCurl(const QString &configPath, const QStringList &extra)
{
    QProcess curl;
    QStringList arguments{QStringLiteral("--silent"), QStringLiteral("--parallel"), QStringLiteral("--parallel-max"),
                          QString::number(SlotCount)};
    arguments += extra;
    arguments << QStringLiteral("--config") << configPath;
    QElapsedTimer wall;
    wall.start();
    curl.start(QStringLiteral("curl"), arguments);
    curl.waitForFinished(120000);
    return double(wall.nsecsElapsed()) / 1e9;
}

// Sorts a copy, so the caller's order is kept. For 1, 3, 2, 5 the sorted middle pair 2 and 3 gives
// 2.5, and for an odd count the middle value is returned.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Both values are clamped to at least 1, so the result vectors below are never empty when
    // median reads them.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int fileCount = argc > 2 ? std::max(1, atoi(argv[2])) : 2000;

    QTemporaryDir folder;
    QDir root(folder.path());
    // nginx's worker drops to an unprivileged user when started as root.
    QFile::setPermissions(folder.path(),
                          QFile::permissions(folder.path()) | QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup
                              | QFile::ExeGroup);
    root.mkpath(QStringLiteral("www"));
    root.mkpath(QStringLiteral("temp"));
    // Every file holds the same FileSize bytes of 'b'. The .jpg name only shapes the address, and
    // the content is not a picture.
    const QByteArray content(FileSize, 'b');
    for (int i = 0; i < fileCount; ++i) {
        QFile file(root.filePath(QStringLiteral("www/%1.jpg").arg(i)));
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }

    const int port = freePort();
    const QString temp = root.filePath(QStringLiteral("temp"));
    // nginx stays in the foreground so QProcess owns it, with one worker. Its pid, logs and temp
    // paths all lie in the temporary folder, and it serves www on the chosen port.
    const QString config =
        QStringLiteral("daemon off;\nworker_processes 1;\npid %1/nginx.pid;\nerror_log %1/error.log;\n"
                       "events { worker_connections 1024; }\n"
                       "http {\n include /etc/nginx/mime.types;\n access_log off;\n sendfile on;\n"
                       " client_body_temp_path %1/body;\n proxy_temp_path %1/proxy;\n fastcgi_temp_path %1/fastcgi;\n"
                       " uwsgi_temp_path %1/uwsgi;\n scgi_temp_path %1/scgi;\n"
                       " server { listen 127.0.0.1:%2; root %3; }\n}\n")
            .arg(temp)
            .arg(port)
            .arg(root.filePath(QStringLiteral("www")));
    QFile configFile(root.filePath(QStringLiteral("nginx.conf")));
    configFile.open(QIODevice::WriteOnly);
    configFile.write(config.toUtf8());
    configFile.close();

    QProcess nginx;
    nginx.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    nginx.start(QStringLiteral("nginx"),
                {QStringLiteral("-p"), temp, QStringLiteral("-e"), temp + QStringLiteral("/error.log"),
                 QStringLiteral("-c"), configFile.fileName()});
    // waitForStarted only shows that the process ran. waitForPort waits until the port accepts
    // connections.
    if (!nginx.waitForStarted(5000) || !waitForPort(port, 5000)) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }

    std::vector<QByteArray> urls;
    QFile curlConfig(root.filePath(QStringLiteral("curl.conf")));
    curlConfig.open(QIODevice::WriteOnly);
    for (int i = 0; i < fileCount; ++i) {
        const QByteArray url = "http://127.0.0.1:" + QByteArray::number(port) + "/" + QByteArray::number(i) + ".jpg";
        urls.push_back(url);
        // Each url line is paired with an output line to /dev/null, so curl fetches every body but
        // writes nothing.
        curlConfig.write("url = \"" + url + "\"\noutput = \"/dev/null\"\n");
    }
    curlConfig.close();

    std::vector<double> slotTimes, curlTimes, curl10Times, ratios;
    qint64 worstStall = 0;
    std::vector<double> stalls;
    std::vector<double> idleStalls;
    // Each run measures the idle loop, then the slots, then curl twice, all against the same nginx
    // and files.
    for (int r = 0; r < runs; ++r) {
        idleStalls.push_back(double(idleStall(500)));
        const SlotRun slotRun = runSlots(urls);
        const double curlTime = runCurl(curlConfig.fileName(), {});
        const double curl10Time = runCurl(curlConfig.fileName(), {QStringLiteral("--http1.0")});
        slotTimes.push_back(slotRun.seconds);
        curlTimes.push_back(curlTime);
        curl10Times.push_back(curl10Time);
        // The ratio is taken per run, so each pair compares fetches made under the same load. The
        // --http1.0 ratio below divides medians instead.
        ratios.push_back(slotRun.seconds / curlTime);
        stalls.push_back(double(slotRun.longestStallMs));
        worstStall = std::max(worstStall, slotRun.longestStallMs);
        std::printf("run %d: slots %.3f s (%d/%d whole), curl %.3f s, curl --http1.0 %.3f s, ratio %.2f, "
                    "longest stall %lld ms, slots cpu %.3f s\n",
                    r + 1, slotRun.seconds, slotRun.whole, int(urls.size()), curlTime, curl10Time,
                    slotRun.seconds / curlTime, static_cast<long long>(slotRun.longestStallMs), slotRun.cpuSeconds);
        std::fflush(stdout);
    }
    std::printf("median over %d runs, %d files of %d bytes, %d slots:\n", runs, fileCount, FileSize, SlotCount);
    std::printf("  slots            %.3f s\n", median(slotTimes));
    std::printf("  curl --parallel  %.3f s\n", median(curlTimes));
    std::printf("  curl --http1.0   %.3f s\n", median(curl10Times));
    std::printf("  ratio slots/curl %.2f (median of per-run ratios)\n", median(ratios));
    std::printf("  ratio slots/curl --http1.0 %.2f\n", median(slotTimes) / median(curl10Times));
    std::printf("  longest event-loop stall: median %.0f ms, worst %lld ms\n", median(stalls),
                static_cast<long long>(worstStall));
    std::printf("  same timer on an idle loop for 0.5 s: median %.0f ms\n", median(idleStalls));

    // With FETCH_BENCH_HOLD set to a number of seconds, nginx keeps serving for that long after
    // the results, and the curl config's path is printed so it can be run again by hand.
    if (qEnvironmentVariableIsSet("FETCH_BENCH_HOLD")) {
        std::printf("holding: curl config %s\n", qPrintable(curlConfig.fileName()));
        std::fflush(stdout);
        QThread::sleep(qEnvironmentVariableIntValue("FETCH_BENCH_HOLD"));
    }
    // nginx runs with daemon off, so the process QProcess started is the master, and terminating
    // it stops the server.
    nginx.terminate();
    nginx.waitForFinished(5000);
    return 0;
}
