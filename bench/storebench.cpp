// Search store figures: the admission rate of found records against a store
// of a grown search, the cost of taking the first waiting page as the table
// grows, and the file sizes. Prints medians of several runs.
//
//   store_bench [--runs N] [--folder DIR] [--quick] [--admit-only]
//
// --quick: a tenth of the rows and no 1,000,000-row table.
#include "search/steps/crawlcounters.h"
#include "search/steps/foundrecordadmission.h"
#include "store/parameterrecord.h"
#include "store/searchstore.h"
#include "settings/settingsrecords.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <random>
#include <vector>

namespace {
QByteArray rec(const QByteArray &address, int kind)
{
    return address + '|' + QByteArray::number(kind) + "|0|0|0|*#http://site.test/index.html|";
}

// Addresses that look like a real site's: a few hosts, nested folders,
// scattered names, so the index is not fed in order.
QByteArray address(std::mt19937 &random, const char *kind, int n)
{
    const unsigned r = random();
    return QByteArray("http://site.test/") + QByteArray::number(r % 40) + "/d" + QByteArray::number((r >> 8) % 300)
        + "/" + kind + QByteArray::number(n) + "-" + QByteArray::number(r, 36);
}

// Processor seconds of this process: the machine is shared, so wall time
// alone says as much about the neighbours as about the store.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    QFile::remove(to + QStringLiteral("-wal"));
    QFile::remove(to + QStringLiteral("-shm"));
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(from));
        std::exit(1);
    }
}

struct Grown
{
    QList<QByteArray> waitingPages, waitingPictures, fetchedPages, savedPictures;
};

// A store that already holds 80,000 waiting pages, 20,000 waiting pictures,
// 50,000 fetched pages and 20,000 pictures with their pairs.
Grown buildGrownStore(const QString &path, int scale)
{
    std::mt19937 random(7);
    Grown g;
    SearchStore store;
    store.createSearchStore(path);
    SearchStore::Batch batch(store);
    for (int i = 0; i < 80000 / scale; ++i) {
        g.waitingPages.append(address(random, "page", i) + ".html");
        store.appendWaitingPage(g.waitingPages.last(), rec(g.waitingPages.last(), 2), 2);
    }
    for (int i = 0; i < 20000 / scale; ++i) {
        g.waitingPictures.append(address(random, "pic", i) + ".jpg");
        store.appendWaitingPicture(g.waitingPictures.last(), rec(g.waitingPictures.last(), 0));
    }
    for (int i = 0; i < 50000 / scale; ++i) {
        g.fetchedPages.append(address(random, "done", i) + ".html");
        store.appendFetchedPage(g.fetchedPages.last());
    }
    for (int i = 0; i < 20000 / scale; ++i) {
        const QByteArray a = address(random, "saved", i) + ".jpg";
        g.savedPictures.append(a);
        PictureRecord r;
        r.webDirectory = a.left(a.lastIndexOf('/') + 1);
        r.originalName = a.mid(a.lastIndexOf('/') + 1);
        r.pictureName = QString::fromLatin1(r.originalName);
        r.diskDirectory = QStringLiteral("/home/user/Pictures/mypic/");
        r.size = 20000 + i;
        store.appendPicture(r, rec(a, 0));
    }
    batch.commit();
    return g;
}

// 100,000 found records: half new (pages and pictures), half duplicates of
// every kind the admission checks, shuffled as a crawl would meet them.
QList<QByteArray> foundRecords(const Grown &g, const QList<QByteArray> &inFlight, int scale)
{
    std::mt19937 random(11);
    QList<QByteArray> found;
    const int n = 100000 / scale;
    for (int i = 0; i < n / 4; ++i)
        found.append(rec(address(random, "newpage", i) + ".html", 2));
    for (int i = 0; i < n / 4; ++i)
        found.append(rec(address(random, "newpic", i) + ".jpg", 0));
    const auto pick = [&random](const QList<QByteArray> &from) { return from[random() % from.size()]; };
    for (int i = 0; i < n / 10; ++i) {
        found.append(rec(pick(g.savedPictures), 0)); // already saved
        found.append(rec(pick(g.waitingPictures), 0)); // waiting as a picture
        found.append(rec(pick(g.waitingPages), 2)); // waiting as a page
        found.append(rec(pick(g.fetchedPages), 2)); // fetched already
    }
    for (int i = 0; i < n / 20; ++i) {
        found.append(rec(pick(inFlight), i % 2 ? 2 : 0)); // being fetched
        found.append(found[random() % (n / 2)]); // met twice in this run
    }
    std::shuffle(found.begin(), found.end(), random);
    return found;
}

struct Rate
{
    double wall = 0; // per wall-clock second
    double cpu = 0; // per processor second
};

// listSize 0: every record is its own transaction, as the crawl admits
// them; otherwise one transaction per found list of that many records.
Rate admissionRun(const QString &base, const QString &work, const QList<QByteArray> &found,
                  const QList<QByteArray> &inFlight, qint64 *fileSize, int listSize = 0)
{
    copyFile(base, work);
    SearchStore store;
    store.openSearchStore(work);
    CrawlCounters counters;
    SearchParameters parameters;
    SearchExtras extras;
    FoundRecordAdmission admission(store, counters, parameters, extras);
    admission.setStartSiteRoot("http://site.test/");
    admission.setBeingFetched([&inFlight](const QByteArray &a) { return inFlight.contains(a); });

    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    if (listSize == 0) {
        for (const QByteArray &text : found)
            admission.admitFoundRecord(text, 2);
    } else {
        for (qsizetype first = 0; first < found.size(); first += listSize) {
            SearchStore::Batch batch(store);
            for (qsizetype i = first; i < std::min(found.size(), first + listSize); ++i)
                admission.admitFoundRecord(found[i], 2);
            batch.commit();
        }
    }
    const double cpu = cpuSeconds() - cpuStart;
    const double seconds = timer.nsecsElapsed() / 1e9;
    store.closeSearchStore();
    *fileSize = QFileInfo(work).size() + QFileInfo(work + QStringLiteral("-wal")).size();
    return Rate{found.size() / seconds, found.size() / cpu};
}

// Microseconds per take of the first waiting page (read and delete in one
// transaction), with the table at `rows` records, and the file size.
Rate takeFirstCost(const QString &path, int rows, int takes, qint64 *fileSize, double *countMicros)
{
    std::mt19937 random(rows);
    SearchStore store;
    store.createSearchStore(path);
    {
        SearchStore::Batch batch(store);
        for (int i = 0; i < rows; ++i) {
            const QByteArray a = address(random, "page", i) + ".html";
            store.appendWaitingPage(a, rec(a, 2), 2);
        }
        batch.commit();
    }
    store.openSearchStore(path); // a cold start, as after opening a search
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    for (int i = 0; i < takes; ++i) {
        if (const std::optional<WaitingPage> page = store.firstWaitingPage())
            store.deleteWaitingPage(page->id);
    }
    const double cpu = cpuSeconds() - cpuStart;
    const double micros = timer.nsecsElapsed() / 1e3 / takes;
    // The first count after opening reads the table; later ones are kept.
    timer.restart();
    store.waitingPageCount();
    *countMicros = timer.nsecsElapsed() / 1e3;
    store.closeSearchStore();
    *fileSize = QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
    return Rate{micros, cpu * 1e6 / takes};
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    int runs = 5;
    bool quick = false;
    bool admitOnly = false;
    QString folder;
    const QStringList args = application.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QStringLiteral("--folder") && i + 1 < args.size())
            folder = args[++i];
        else if (args[i] == QStringLiteral("--quick"))
            quick = true;
        else if (args[i] == QStringLiteral("--admit-only"))
            admitOnly = true;
    }
    QTemporaryDir temporary(folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/store_bench-XXXXXX")
                                             : folder + QStringLiteral("/store_bench-XXXXXX"));
    const QString dir = temporary.path();
    const int scale = quick ? 10 : 1;

    const QString base = dir + QStringLiteral("/grown.dat");
    const Grown grown = buildGrownStore(base, scale);
    QList<QByteArray> inFlight;
    for (int i = 0; i < 8; ++i)
        inFlight.append(rec("http://site.test/busy/" + QByteArray::number(i) + ".jpg", 0).split('|').first());
    const QList<QByteArray> found = foundRecords(grown, inFlight, scale);
    std::printf("store: %lld waiting pages, %lld waiting pictures, %lld fetched, %lld pictures; %lld found records\n",
                qint64(grown.waitingPages.size()), qint64(grown.waitingPictures.size()),
                qint64(grown.fetchedPages.size()), qint64(grown.savedPictures.size()), qint64(found.size()));
    std::printf("grown store file: %.1f MB\n", QFileInfo(base).size() / 1e6);

    std::vector<double> rates, cpuRates;
    qint64 size = 0;
    for (int r = 0; r < runs; ++r) {
        const Rate rate = admissionRun(base, dir + QStringLiteral("/work.dat"), found, inFlight, &size);
        rates.push_back(rate.wall);
        cpuRates.push_back(rate.cpu);
    }
    std::printf("admit: median %.0f records/s over %d runs (min %.0f, max %.0f); per processor second %.0f;"
                " file after %.1f MB\n",
                median(rates), runs, *std::min_element(rates.begin(), rates.end()),
                *std::max_element(rates.begin(), rates.end()), median(cpuRates), size / 1e6);
    rates.clear();
    cpuRates.clear();
    for (int r = 0; r < runs; ++r) {
        const Rate rate = admissionRun(base, dir + QStringLiteral("/work.dat"), found, inFlight, &size, 50);
        rates.push_back(rate.wall);
        cpuRates.push_back(rate.cpu);
    }
    std::printf("admit, one transaction per found list of 50: median %.0f records/s (min %.0f, max %.0f);"
                " per processor second %.0f\n",
                median(rates), *std::min_element(rates.begin(), rates.end()),
                *std::max_element(rates.begin(), rates.end()), median(cpuRates));

    for (int rows : {10000, 100000, 1000000}) {
        if (admitOnly)
            break;
        if (quick && rows > 100000)
            break;
        std::vector<double> costs, cpuCosts, counts;
        for (int r = 0; r < runs; ++r) {
            double count = 0;
            const Rate cost = takeFirstCost(dir + QStringLiteral("/take.dat"), rows, 2000, &size, &count);
            costs.push_back(cost.wall);
            cpuCosts.push_back(cost.cpu);
            counts.push_back(count);
        }
        std::printf("take first waiting page at %7d rows: median %.1f us (min %.1f, max %.1f); processor %.1f us;"
                    " first count after opening %.0f us; file %.1f MB\n",
                    rows, median(costs), *std::min_element(costs.begin(), costs.end()),
                    *std::max_element(costs.begin(), costs.end()), median(cpuCosts), median(counts), size / 1e6);
    }
    return 0;
}
