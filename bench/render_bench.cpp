// The scripts option's cost: `lumora get` over the scripted pages of the
// tests (served on 127.0.0.1), with and without --scripts, RUNS times each;
// with --site, also over a folder of plain pages (crawl_sitegen's synthetic
// site) of which a crawl to depth 2 reads PAGES. Prints pages read per
// second, pictures saved, and the peak resident memory of the program with
// every process under it (the page renderer and its engine's processes
// among them).
// Run: build/bench/render_bench [--runs N] [--site DIR --pages PAGES]
#include "render/processtreememory.h"
#include "scriptedsite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// index.html and the three pages it links: what a crawl to depth 2 reads.
constexpr int kPagesOfTheSite = 4;

struct Figures
{
    double seconds = 0;
    int pages = 0;
    int pictures = 0;
    qint64 peakBytes = 0;
};

Figures runOnce(const QString &program, const QString &start, bool scripts, int pagesOfTheSite)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("LUMORA_NO_KEYRING"), QStringLiteral("1"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QStringList arguments{QStringLiteral("get"),     start,
                          QStringLiteral("--depth"), QStringLiteral("2"),
                          QStringLiteral("--json"),  QStringLiteral("--quiet"),
                          QStringLiteral("-o"),      home.filePath(QStringLiteral("pictures"))};
    if (scripts)
        arguments << QStringLiteral("--scripts");

    QProcess lumora;
    lumora.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    lumora.start(program, arguments);
    Figures figures;
    lumora.waitForStarted();
    // Sampled, not waited on: a bench may poll, a test may not.
    while (!lumora.waitForFinished(20))
        figures.peakBytes = std::max(figures.peakBytes, processTreeResidentBytes(lumora.processId()));
    figures.seconds = clock.nsecsElapsed() / 1e9;
    for (const QByteArray &line : lumora.readAllStandardOutput().split('\n')) {
        const QJsonObject event = QJsonDocument::fromJson(line).object();
        if (event.value(QLatin1String("event")).toString() == u"saved")
            ++figures.pictures;
        if (event.value(QLatin1String("event")).toString() == u"summary")
            figures.pages = pagesOfTheSite;
    }
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 3;
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs")); at >= 0 && at + 1 < args.size())
        runs = std::max(1, args.at(at + 1).toInt());

    auto measure = [runs](const char *siteName, const QString &start, int pages) {
        for (const bool scripts : {false, true}) {
            for (int run = 0; run < runs; ++run) {
                const Figures f = runOnce(QStringLiteral(LUMORA_BINARY), start, scripts, pages);
                std::printf("%-10s %-10s %8.2f %10.2f %9d %14.0f\n", siteName, scripts ? "scripts" : "plain", f.seconds,
                            f.pages / f.seconds, f.pictures, f.peakBytes / 1048576.0);
                std::fflush(stdout);
            }
        }
    };
    std::printf("%-10s %-10s %8s %10s %9s %14s\n", "site", "mode", "seconds", "pages/s", "pictures", "peak MB (tree)");
    ScriptedSite site;
    measure("scripted", QString::fromUtf8(site.url("/index.html")), kPagesOfTheSite);

    const qsizetype siteAt = args.indexOf(QStringLiteral("--site"));
    const qsizetype pagesAt = args.indexOf(QStringLiteral("--pages"));
    if (siteAt >= 0 && siteAt + 1 < args.size() && pagesAt >= 0 && pagesAt + 1 < args.size()) {
        LoopbackHttpServer plain;
        if (!plain.server().set_mount_point("/", args.at(siteAt + 1).toStdString())) {
            std::fprintf(stderr, "render_bench: cannot serve %s\n", qPrintable(args.at(siteAt + 1)));
            return 1;
        }
        plain.start();
        measure("synthetic", QString::fromUtf8(plain.url("/index.html")), args.at(pagesAt + 1).toInt());
    }
    return 0;
}
