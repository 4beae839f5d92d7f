// What a text dropped on the basket costs when it reads a large Firefox
// session: decompressing recovery.jsonlz4 and finding each window's page.
// Run: build/bench/session_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include "platform/browsersession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {
// A session of `windows` windows with 20 tabs each, every tab with a
// history of 10 entries carrying some page state, as long sessions do.
QByteArray largeSession(int windows)
{
    QJsonArray windowArray;
    const QString state(400, QLatin1Char('x'));
    for (int w = 0; w < windows; ++w) {
        QJsonArray tabs;
        for (int t = 0; t < 20; ++t) {
            QJsonArray entries;
            for (int e = 0; e < 10; ++e)
                entries.append(
                    QJsonObject{{"url", QStringLiteral("http://127.0.0.1/w%1/t%2/e%3.html").arg(w).arg(t).arg(e)},
                                {"title", QStringLiteral("Page %1 %2 %3").arg(w).arg(t).arg(e)},
                                {"structuredCloneState", state}});
            tabs.append(QJsonObject{{"entries", entries}, {"index", 10}});
        }
        windowArray.append(QJsonObject{{"tabs", tabs}, {"selected", 1}});
    }
    return compressMozLz4(QJsonDocument(QJsonObject{{"windows", windowArray}}).toJson(QJsonDocument::Compact));
}

void BM_ReadFirefoxSession(benchmark::State &state)
{
    const QByteArray file = largeSession(int(state.range(0)));
    qsizetype jsonBytes = 0;
    for (auto _ : state) {
        const std::optional<QByteArray> json = decompressMozLz4(file);
        jsonBytes = json ? json->size() : 0;
        benchmark::DoNotOptimize(firefoxSessionTabs(*json));
    }
    state.counters["json_MB"] = double(jsonBytes) / (1024 * 1024);
}
BENCHMARK(BM_ReadFirefoxSession)->Arg(1)->Arg(5)->Arg(20)->Arg(80)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
