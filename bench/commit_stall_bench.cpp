// The longest commit of a running search's store: a grown search's
// operations (a picture found and waiting, taken, saved with its pair row
// and the waiting record deleted) committed in groups, as the event loop
// commits them, until the log has passed SQLite's checkpoint bound a few
// times. Prints the commits' time: all, the 99th percentile, the longest,
// and how many took more than 10 ms. A commit that copies the log back into
// the file (a checkpoint, with its syncs) is the stall this shows.
//
//   commit_stall_bench [--pictures N] [--group N] [--folder DIR]
#include "store/searchstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int pictures = 150000;
    int group = 40; // pictures per commit: about 20 ms of a loopback crawl
    QString folder;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QStringLiteral("--pictures"))
            pictures = args[++i].toInt();
        else if (args[i] == QStringLiteral("--group"))
            group = args[++i].toInt();
        else if (args[i] == QStringLiteral("--folder"))
            folder = args[++i];
    }
    QTemporaryDir dir(folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/commit-stall-XXXXXX")
                                       : folder + QStringLiteral("/commit-stall-XXXXXX"));
    SearchStore store;
    store.createSearchStore(SearchStore::storePath(dir.path() + QStringLiteral("/"), QStringLiteral("bench")));
    store.setGroupCommitDelay(60 * 60 * 1000); // committed below, not by the timer

    std::mt19937 random(7);
    std::vector<double> commits;
    QElapsedTimer all;
    all.start();
    for (int done = 0; done < pictures;) {
        for (int i = 0; i < group && done < pictures; ++i, ++done) {
            const unsigned r = random();
            const QByteArray directory =
                "http://site.test/" + QByteArray::number(r % 40) + "/d" + QByteArray::number((r >> 8) % 300) + "/";
            const QByteArray name = "p" + QByteArray::number(done) + "-" + QByteArray::number(r, 36) + ".jpg";
            store.appendWaitingPicture(directory + name, directory + name + "|2|0|0|0|*#http://site.test/|");
            const auto waiting = store.firstWaitingPicture();
            store.takeWaitingPicture(waiting->id);
            PictureRecord record;
            record.originalName = name;
            record.webDirectory = directory;
            record.pictureName = QString::fromUtf8(name);
            record.diskDirectory = QStringLiteral("/pictures/bench/");
            record.size = 20000 + r % 100000;
            record.width = 640;
            record.height = 480;
            record.type = UrlJpeg;
            record.digest = QByteArray::number(r) + QByteArray::number(done);
            store.appendPicture(record, "dir/*#http://site.test/index.html", waiting->id);
        }
        QElapsedTimer commit;
        commit.start();
        store.commitGroup();
        commits.push_back(commit.nsecsElapsed() / 1e6);
    }
    const double total = all.nsecsElapsed() / 1e9;
    std::vector<double> sorted = commits;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double c : commits)
        sum += c;
    const auto over = std::count_if(commits.begin(), commits.end(), [](double c) { return c > 10; });
    std::printf("%d pictures in %zu commits, %.2f s; commits %.0f ms in all, 99th percentile %.2f ms, longest %.2f ms,"
                " %lld over 10 ms\n",
                pictures, commits.size(), total, sum, sorted[sorted.size() * 99 / 100], sorted.back(),
                static_cast<long long>(over));
    std::printf("over 10 ms (commit number: ms):");
    for (size_t i = 0; i < commits.size(); ++i) {
        if (commits[i] > 10)
            std::printf(" %zu: %.1f", i, commits[i]);
    }
    std::printf("\n");
    store.closeSearchStore();
    return 0;
}
