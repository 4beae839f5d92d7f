// Page scan speed over real pages that nobody here wrote (Debian's HTML
// manuals by default), next to a full HTML5 parser and a plain memchr
// count of '<' over the same bytes. Pages are read into memory first.
//
//   scan_bench [--benchmark_* options]
//   LUMORA_SCAN_CORPUS=dir1:dir2   folders to read (default /usr/share/doc)
//   LUMORA_SCAN_CORPUS_MB=64       stop reading after this many megabytes
#include "html/pagescanhook.h"
#include "html/tagscanner.h"

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QString>

#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
struct Page
{
    // Passed to the scan with the text; it is only used for resolving.
    QByteArray url;
    QByteArray text;
};

struct Corpus
{
    QList<Page> pages;
    // The total size of all page texts, used to report throughput for each pass.
    qint64 bytes = 0;
};

const Corpus &corpus()
{
    // A function-local static, so the corpus is read once on the first call from any benchmark and
    // shared by all of them.
    static const Corpus loaded = [] {
        Corpus c;
        const QByteArray dirs =
            qgetenv("LUMORA_SCAN_CORPUS").isEmpty() ? QByteArray("/usr/share/doc") : qgetenv("LUMORA_SCAN_CORPUS");
        // The default of 64 MB is 67,108,864 bytes. The limit is checked before each file is read,
        // so the total can pass it by one file, and later folders add nothing once it is reached.
        const qint64 limit =
            (qEnvironmentVariableIsSet("LUMORA_SCAN_CORPUS_MB") ? qEnvironmentVariableIntValue("LUMORA_SCAN_CORPUS_MB")
                                                                : 64)
            * 1024 * 1024;
        for (const QByteArray &dir : dirs.split(':')) {
            // Searches each folder and its subfolders for readable *.html and *.htm files,
            // following symbolic links.
            QDirIterator it(QString::fromLocal8Bit(dir), {QStringLiteral("*.html"), QStringLiteral("*.htm")},
                            QDir::Files | QDir::Readable, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
            while (it.hasNext() && c.bytes < limit) {
                QFile file(it.next());
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                Page page;
                page.text = file.readAll();
                // A made-up loopback address: the scan only resolves texts.
                page.url = "http://127.0.0.1/doc" + file.fileName().toUtf8();
                c.bytes += page.text.size();
                c.pages.append(std::move(page));
            }
        }
        std::fprintf(stderr, "corpus: %lld pages, %.1f MB\n", static_cast<long long>(c.pages.size()),
                     double(c.bytes) / (1024 * 1024));
        // Exits with status 1 so that no benchmark reports figures over an empty corpus.
        if (c.pages.isEmpty()) {
            std::fprintf(stderr, "no HTML pages found; run `make bench-scan` or set LUMORA_SCAN_CORPUS\n");
            std::exit(1);
        }
        return c;
    }();
    return loaded;
}

// One scanner and hook are reused for every page and every iteration. records adds found.size()
// after each page, and records/pass divides that sum by the number of iterations.
void scanCorpus(benchmark::State &state, bool thumbnails)
{
    const Corpus &c = corpus();
    PageScanSettings settings;
    settings.thumbnails = thumbnails;
    TagScanner scanner;
    QString title;
    const bool titleWanted = true;
    PageScanHook hook(scanner, settings, PageTitleRef{title, titleWanted});
    QList<QByteArray> found;
    qint64 records = 0;
    for (auto _ : state) {
        for (const Page &page : c.pages) {
            hook.scan(page.text, page.url, 1, found);
            records += found.size();
            benchmark::DoNotOptimize(found.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * c.bytes);
    state.counters["records/pass"] = double(records) / double(state.iterations());
}

void BM_ScanPageFoundList(benchmark::State &state)
{
    scanCorpus(state, false);
}
void BM_ScanPageFoundListThumbnails(benchmark::State &state)
{
    scanCorpus(state, true);
}

void BM_Gumbo(benchmark::State &state)
{
    const Corpus &c = corpus();
    for (auto _ : state) {
        for (const Page &page : c.pages) {
            // Builds a full document tree for each page and frees it again, so the timing includes
            // both allocation and freeing.
            GumboOutput *output =
                gumbo_parse_with_options(&kGumboDefaultOptions, page.text.constData(), size_t(page.text.size()));
            benchmark::DoNotOptimize(output);
            gumbo_destroy_output(&kGumboDefaultOptions, output);
        }
    }
    state.SetBytesProcessed(state.iterations() * c.bytes);
}

void BM_MemchrCountLess(benchmark::State &state)
{
    const Corpus &c = corpus();
    for (auto _ : state) {
        size_t count = 0;
        for (const Page &page : c.pages) {
            const char *p = page.text.constData();
            const char *end = p + page.text.size();
            // A baseline that only finds bytes. Moving p past each '<' stops the next search from
            // matching the same byte, and the loop ends when memchr returns null.
            while ((p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p))))) {
                ++count;
                ++p;
            }
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * c.bytes);
}
} // namespace

BENCHMARK(BM_ScanPageFoundList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanPageFoundListThumbnails)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gumbo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrCountLess)->Unit(benchmark::kMillisecond);

// Supplies main, which reads the --benchmark_ options and runs the four benchmarks registered
// above.
BENCHMARK_MAIN();
