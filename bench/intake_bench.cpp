// Cost of taking one fetched picture in on the GUI thread: the decode check
// and the byte-for-byte write, for pictures of typical web sizes.
#include "pictures/picturechecks.h"
#include "pictures/picturedigest.h"
#include "pictures/pictureintake.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The noise state always starts from the same value, so equal sizes and formats give equal bytes
// on every call.
QByteArray encoded(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 x = 2463534242u;
    for (int y = 0; y < height; ++y) {
        for (int col = 0; col < width; ++col) {
            // Shift-and-xor steps advance the pseudo-random state once per pixel; its low bits
            // nudge red and green by up to 15.
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // Smooth picture with some noise, so sizes look like photos.
            image.setPixel(col, y, qRgb((col + (x & 15)) & 0xff, (y + ((x >> 8) & 15)) & 0xff, ((col + y) / 2) & 0xff));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 85);
    return bytes;
}

// The body is encoded once before the loop, so only decodesAs is timed. DoNotOptimize keeps the
// compiler from dropping the call, and the bytes processed let the library report a throughput.
void BM_DecodesAs(benchmark::State &state, int width, int height, const char *format, UrlClass responseClass)
{
    const QByteArray body = encoded(width, height, format);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodesAs(body, responseClass));
    state.counters["body_KB"] = double(body.size()) / 1024.0;
    state.SetBytesProcessed(state.iterations() * body.size());
}

// No writer of AVIF here: the check reads the container's boxes, whose
// cost hardly depends on the picture's size, so the small fixture serves.
void BM_DecodesAsAvif(benchmark::State &state)
{
    // The fixture folder comes from the LUMORA_PICTURE_FIXTURES macro. A missing file ends this
    // benchmark with an error instead of timing an empty body.
    QFile file(QStringLiteral(LUMORA_PICTURE_FIXTURES "/photo.avif"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("photo.avif fixture missing");
        return;
    }
    const QByteArray body = file.readAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodesAs(body, UrlAvif));
    state.counters["body_KB"] = double(body.size()) / 1024.0;
}

void BM_Take(benchmark::State &state, int width, int height)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/Pictures");
    QDir().mkpath(root + QStringLiteral("/b"));
    PictureAddressRules rules;
    rules.originalNameOf = [](QByteArrayView a) { return a.sliced(a.lastIndexOf('/') + 1).toByteArray(); };
    rules.webDirectoryOf = [](QByteArrayView a) { return a.first(a.lastIndexOf('/') + 1).toByteArray(); };
    rules.resolveUrl = [](QByteArrayView b, QByteArrayView t) { return b.toByteArray() + t.toByteArray(); };
    PictureIntake intake(rules);
    IntakeSettings settings;
    // Without time stamps, the saved name follows from the address alone.
    settings.timeStampedNames = false;
    settings.picturesRoot = root;
    settings.diskDirectory = root + QStringLiteral("/b/");
    intake.setSettings(settings);

    FetchedDocument document;
    document.responseClass = UrlJpeg;
    document.body = encoded(width, height, "JPEG");
    document.referrer = "http://h/d/p.html";
    int n = 0;
    for (auto _ : state) {
        // Each iteration uses a new address, p0.jpg, p1.jpg and so on, so every take meets a
        // picture name it has not seen. The saved files build up in the temporary folder until it
        // is removed at the end.
        document.address = "http://h/d/p" + QByteArray::number(n++) + ".jpg";
        benchmark::DoNotOptimize(intake.take(document));
    }
    state.counters["body_KB"] = double(document.body.size()) / 1024.0;
}

// The digest that finds equal bytes, against the hashes Qt brings along.
void BM_Digest(benchmark::State &state, int width, int height, int algorithm)
{
    const QByteArray body = encoded(width, height, "JPEG");
    for (auto _ : state) {
        // A negative algorithm selects pictureDigest; any other value is cast to a Qt hash
        // algorithm, as the registrations below pass.
        if (algorithm < 0)
            benchmark::DoNotOptimize(pictureDigest(body));
        else
            benchmark::DoNotOptimize(QCryptographicHash::hash(body, QCryptographicHash::Algorithm(algorithm)));
    }
    state.counters["body_KB"] = double(body.size()) / 1024.0;
    state.SetBytesProcessed(state.iterations() * body.size());
}

} // namespace

// All hashes run over the same 640x480 JPEG, so their timings compare directly.
BENCHMARK_CAPTURE(BM_Digest, xxh3_128_640x480, 640, 480, -1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Digest, sha256_640x480, 640, 480, int(QCryptographicHash::Sha256))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Digest, blake2b_256_640x480, 640, 480, int(QCryptographicHash::Blake2b_256))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DecodesAs, jpeg_640x480, 640, 480, "JPEG", UrlJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodesAs, jpeg_1600x1200, 1600, 1200, "JPEG", UrlJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodesAs, png_640x480, 640, 480, "PNG", UrlPng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodesAs, webp_640x480, 640, 480, "WEBP", UrlWebp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodesAsAvif)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Take, jpeg_640x480, 640, 480)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The platform must be set before the application object is built, so the run needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Initialize removes the --benchmark_ options from argc and argv before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
