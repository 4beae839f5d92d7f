// The Picture window's drawing of one view of a large picture: the fast
// scaling used while the picture moves, and the Lanczos-3 redraw made once
// the mouse rests. Run with --benchmark_repetitions=5 for medians.
#include "ui/lanczosscale.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

const QImage &bigPicture()
{
    static const QImage picture = [] {
        QImage image(4000, 3000, QImage::Format_ARGB32_Premultiplied);
        QRandomGenerator random(7);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = qRgb(int(random.bounded(256)), (x * 255) / image.width(), (y * 255) / image.height());
        }
        return image;
    }();
    return picture;
}

// A 1000 x 700 view in the middle of the zoomed picture.
QRect viewAt(double zoom)
{
    const QSize zoomed(int(4000 * zoom), int(3000 * zoom));
    return QRect(zoomed.width() / 2 - 500, zoomed.height() / 2 - 350, 1000, 700);
}

void drawWithQt(benchmark::State &state, Qt::TransformationMode mode)
{
    const double zoom = state.range(0) / 100.0;
    const QRect region = viewAt(zoom);
    QImage target(region.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, mode == Qt::SmoothTransformation);
        const QRectF source(region.x() / zoom, region.y() / zoom, region.width() / zoom, region.height() / zoom);
        painter.drawImage(QRectF(QPointF(0, 0), region.size()), bigPicture(), source);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_FastWhileMoving(benchmark::State &state)
{
    drawWithQt(state, Qt::FastTransformation);
}

void BM_QtSmooth(benchmark::State &state)
{
    drawWithQt(state, Qt::SmoothTransformation);
}

void BM_LanczosAtRest(benchmark::State &state)
{
    const double zoom = state.range(0) / 100.0;
    const QRect region = viewAt(zoom);
    for (auto _ : state)
        benchmark::DoNotOptimize(lanczosScaledRegion(bigPicture(), zoom, region));
}

// Zoom in per cent: shrinking, and enlarging.
BENCHMARK(BM_FastWhileMoving)->Arg(30)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSmooth)->Arg(30)->Arg(250)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanczosAtRest)->Arg(30)->Arg(250)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
