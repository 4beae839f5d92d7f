// The List of Pictures window showing page 1 of a search with 20,000
// pictures and 500 pictures a page: the time until the first 50 thumbnails
// are ready to be drawn, until all 500 are, and the longest stall of the
// event loop meanwhile (opening the search included). "cold" runs start
// with an empty thumbnail cache, "warm" ones open the same search again.
//
// Usage: gallery_bench [--runs N] [--pictures N] [--page N] [--keep DIR]
// Runs headless (QT_QPA_PLATFORM=offscreen) or on any display.

#include "ui/thumbnailcache.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "platform/userprompts.h"
#include "history/searchhistory.h"
#include "search/controller/controller.h"
#include "search/views/picturepagemodel.h"
#include "support/controllertestaccess.h"
#include "store/searchstore.h"
#include "ui/picturelistwindow.h"
#include "ui/thumbnailshelf.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Prints each warning to stderr and answers every confirmation with false, so no prompt ever waits
// for a person during a run.
class PrintedPrompts : public UserPrompts
{
public:
    void warn(const QString &text) override { std::fprintf(stderr, "warning: %s\n", qPrintable(text)); }
    bool confirm(const QString &) override { return false; }
};

// A photograph-like JPEG: smooth shapes with some noise, so it compresses
// as camera pictures do.
QByteArray pictureBytes(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    // The seed picks a and b, which shift the red and green gradients, so each file index gives
    // different bytes.
    const int a = int(random.bounded(255)), b = int(random.bounded(255));
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Red follows x and green follows y, both wrapped by & 255; blue is noise of 0 to 63 plus
        // the (x ^ y) & 127 pattern.
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 255 / width + a) & 255, (y * 255 / height + b) & 255,
                           int(random.bounded(64)) + ((x ^ y) & 127));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// All times are milliseconds from the clock start just before openSearch; a zero time means that
// point was never reached. longestStallMs is the largest probe gap minus the 5 ms probe interval.
struct Figures
{
    double openMs = 0;
    double first50Ms = 0;
    double allMs = 0;
    double longestStallMs = 0;
};

// Takes the list by value, so sorting leaves the caller's copy alone; for an even count it picks
// the upper middle (4 values give index 2), and an empty list gives 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One opening of the search in a new window; the cache is as the last run
// left it.
Figures showOnce(const QString &home, int pictures, int pageSize, int distinctFiles, bool create)
{
    // A fresh controller is built over the same home on every call, so the warm pass sees the
    // store and pictures that the cold pass left behind.
    QDir().mkpath(home + QStringLiteral("/data"));
    QDir().mkpath(home + QStringLiteral("/config"));
    Registry registry(home + QStringLiteral("/config/registry.conf"));
    MemorySecretStore secrets;
    PrintedPrompts prompts;
    Controller controller(registry, secrets, prompts);
    controller.startUp(home + QStringLiteral("/data"));
    SystemSettings settings = controller.systemSettings();
    settings.picturesPerPage = pageSize;
    controller.setSystemSettings(settings);

    SearchHistory &history = ControllerTestAccess::searchHistory(controller);
    SearchHistoryNode *node = history.addSearchNode(QStringLiteral("bench"), 12);
    // Leaves no search current; the node is opened only inside the timed callback below.
    history.setCurrentSearchNode(nullptr);
    const QString folder = home + QStringLiteral("/pictures/");
    // Only the cold pass writes files and records. The records cycle over distinctFiles files:
    // with 500 files, record 1234 names p234.jpg.
    if (create) {
        QDir().mkpath(folder);
        for (int i = 0; i < distinctFiles; ++i) {
            QFile file(folder + QStringLiteral("p%1.jpg").arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write(pictureBytes(800, 600, quint32(i + 1)));
        }
        SearchStore store;
        store.createSearchStore(controller.searchHistory().storePathOf(node));
        // The batch groups every append into a single commit.
        SearchStore::Batch batch(store);
        for (int i = 0; i < pictures; ++i) {
            PictureRecord r;
            r.originalName = "p" + QByteArray::number(i) + ".jpg";
            r.webDirectory = "http://site.example/d" + QByteArray::number(i % 7) + "/";
            r.pictureName = QStringLiteral("p%1.jpg").arg(i % distinctFiles);
            r.diskDirectory = folder;
            r.size = 50000 + i;
            store.appendPicture(r, "pair");
        }
        batch.commit();
    }

    // The window is shown and pending events are handled before any timing starts, so its own
    // setup is not counted.
    PictureListWindow form(controller);
    form.resize(1200, 820);
    form.show();
    QApplication::processEvents();

    Figures figures;
    QElapsedTimer clock;
    qint64 lastTick = 0;
    // The probe fires every 5 ms. A tick that comes 37 ms after the last one records a stall of 32
    // ms, and only the largest stall is kept.
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        figures.longestStallMs = std::max(figures.longestStallMs, (now - lastTick) / 1e6 - 5);
        lastTick = now;
    });
    const PicturePageModel &pages = controller.picturePages();
    // True once each of the first `rows` page rows has a thumbnail on the shelf, looked up by its
    // file path; stops at the first one missing. Each arrival rescans from row 0.
    auto ready = [&](int rows) {
        for (int row = 0; row < rows; ++row)
            if (!form.thumbnails().find(pages.index(row, 0).data(PicturePageModel::FilePathRole).toString()))
                return false;
        return true;
    };
    QEventLoop loop;
    QObject::connect(&form.thumbnails(), &ThumbnailShelf::arrived, &loop, [&] {
        const int rows = pages.rowCount();
        // first50Ms is set only once. With fewer than 50 rows, min makes it equal to the time at
        // which all rows are ready.
        if (figures.first50Ms == 0 && ready(std::min(50, rows)))
            figures.first50Ms = clock.nsecsElapsed() / 1e6;
        if (ready(rows)) {
            figures.allMs = clock.nsecsElapsed() / 1e6;
            loop.quit();
        }
    });
    // Runs from inside the event loop, so the clock starts there and the probe is already active.
    // Any time openSearch blocks is counted in openMs and shows up as a late probe tick.
    QTimer::singleShot(0, &loop, [&] {
        clock.start();
        lastTick = 0;
        probe.start();
        controller.openSearch(node);
        figures.openMs = clock.nsecsElapsed() / 1e6;
    });
    // A cap of 120 s; any figure not reached by then stays 0.
    QTimer::singleShot(120000, &loop, [&] {
        std::fprintf(stderr, "gave up after 120 s\n");
        loop.quit();
    });
    loop.exec();
    probe.stop();
    // Closes the store before the controller goes out of scope, so the warm pass can open the same
    // store again.
    controller.closeSearchStore();
    return figures;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int runs = 3;
    int pictures = 20000;
    int pageSize = 500;
    const QStringList args = app.arguments();
    // Each flag needs a following value, so a flag given last is ignored; unknown arguments are
    // skipped.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--pictures"))
            pictures = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--page"))
            pageSize = args[i + 1].toInt();
    }
    // Index 0 holds cold passes and index 1 holds warm ones.
    std::vector<double> open[2], first[2], all[2], stall[2];
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        // Each run gets a new temporary home, and XDG_CACHE_HOME points inside it, so the cold
        // pass starts with no cache left from an earlier run.
        qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
        for (int warm = 0; warm < 2; ++warm) {
            // distinctFiles equals pageSize, so there are as many distinct picture files as rows
            // on a page.
            const Figures f = showOnce(home.path(), pictures, pageSize, pageSize, warm == 0);
            std::printf("run %d %s: open %.1f ms, first 50 %.1f ms, all %d %.1f ms, longest stall %.1f ms\n", run + 1,
                        warm ? "warm" : "cold", f.openMs, f.first50Ms, pageSize, f.allMs, f.longestStallMs);
            open[warm].push_back(f.openMs);
            first[warm].push_back(f.first50Ms);
            all[warm].push_back(f.allMs);
            stall[warm].push_back(f.longestStallMs);
        }
    }
    for (int warm = 0; warm < 2; ++warm)
        std::printf(
            "median %s of %d: open %.1f ms, first 50 thumbnails %.1f ms, all %d %.1f ms, longest stall %.1f ms\n",
            warm ? "warm" : "cold", runs, median(open[warm]), median(first[warm]), pageSize, median(all[warm]),
            median(stall[warm]));
    return 0;
}
