// Writes a synthetic picture site for the crawl benchmark: a start page,
// `fanout` pages below it and `fanout` pages below each of those (three
// levels), every page with thumbnails inside links to big pictures and
// plain pictures, plus off-site links that a crawl must not follow.
// Pictures are real JPEG, GIF and PNG files of 2 to 300 KB; a pool of
// distinct pictures is encoded once and hard-linked under every name, so a
// site of ten thousand pictures takes seconds to write.
//
// Usage: crawl_sitegen DIR FANOUT PICTURES_PER_PAGE OFFSITE_PORT [MAX_KB [LIST]]
// Prints the number of distinct picture addresses and their bytes. LIST, when
// given, receives the path of every picture the crawl must save (relative to
// DIR, one a line): what `curl --parallel` fetches as the transport limit.

#include "support/picturefiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <unistd.h>

namespace {
struct PoolPicture
{
    QString file; // inside DIR/pool
    const char *extension;
    qint64 bytes;
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A picture of about kb kilobytes in the given format.
QByteArray pictureOfSize(int kind, int kb, quint32 seed)
{
    const double pixels = kb * 1024.0;
    switch (kind) {
    case 0: { // JPEG of noise: about 1 byte per pixel at quality 85
        const int w = qMax(16, int(std::sqrt(pixels * 1.2)));
        return FixtureJpeg(w, qMax(12, int(pixels / w)), seed);
    }
    case 1: { // GIF: one byte per pixel
        const int w = qMax(16, int(std::sqrt(pixels * 1.3)));
        return fixtureGif(w, qMax(12, int(pixels / w)), seed);
    }
    default: { // PNG of noise: about 3 bytes per pixel
        const double px = pixels / 3.0;
        const int w = qMax(16, int(std::sqrt(px * 1.3)));
        return fixturePng(w, qMax(12, int(px / w)), seed);
    }
    }
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fputs("Usage: crawl_sitegen DIR FANOUT PICTURES_PER_PAGE OFFSITE_PORT [MAX_KB [LIST]]\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const int fanout = std::atoi(argv[2]);
    const int perPage = std::max(2, std::atoi(argv[3]));
    const int offsitePort = std::atoi(argv[4]);
    const int maxKb = argc > 5 ? std::atoi(argv[5]) : 290;
    QDir().mkpath(root + "/pool");
    QFile list;
    if (argc > 6) {
        list.setFileName(QString::fromLocal8Bit(argv[6]));
        if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "crawl_sitegen: cannot write %s\n", argv[6]);
            return 1;
        }
    }

    // The pool: thumbnails of 2-6 KB, big pictures mostly 10-60 KB with a
    // tail up to maxKb.
    QRandomGenerator random(20261213);
    std::vector<PoolPicture> thumbs;
    std::vector<PoolPicture> bigs;
    const char *extensions[] = {"jpg", "gif", "png"};
    for (int i = 0; i < 60; ++i) {
        const int kind = i % 3;
        const QByteArray bytes = pictureOfSize(kind, 2 + int(random.bounded(5)), quint32(i + 1));
        const QString file = QStringLiteral("pool/t%1.%2").arg(i).arg(extensions[kind]);
        writeFile(root + "/" + file, bytes);
        thumbs.push_back({file, extensions[kind], bytes.size()});
    }
    for (int i = 0; i < 120; ++i) {
        const int kind = i % 3;
        int kb = 10 + int(random.bounded(50));
        if (i % 10 == 0)
            kb = qMin(maxKb, 100 + int(random.bounded(quint32(qMax(1, maxKb - 100)))));
        QByteArray bytes = pictureOfSize(kind, kb, quint32(1000 + i));
        // Keep every picture inside the crawl's size window.
        while (bytes.size() > maxKb * 1024 && kb > 4)
            bytes = pictureOfSize(kind, kb -= 4, quint32(1000 + i));
        const QString file = QStringLiteral("pool/b%1.%2").arg(i).arg(extensions[kind]);
        writeFile(root + "/" + file, bytes);
        bigs.push_back({file, extensions[kind], bytes.size()});
    }

    qint64 pictureCount = 0;
    qint64 pictureBytes = 0;
    int pageNumber = 0;
    auto picture = [&](const QString &dir, const PoolPicture &pool, const QString &name) {
        const QString target = (dir == QLatin1String(".") ? QString() : dir + "/") + name + "." + pool.extension;
        QFile::remove(root + "/" + target);
        if (::link(QFile::encodeName(root + "/" + pool.file).constData(),
                   QFile::encodeName(root + "/" + target).constData())
            != 0)
            QFile::copy(root + "/" + pool.file, root + "/" + target);
        ++pictureCount;
        pictureBytes += pool.bytes;
        if (list.isOpen())
            list.write(QFile::encodeName(target) + '\n');
        return target.section('/', -1);
    };
    auto writePage = [&](const QString &dir, const QString &name, const QString &title, const QStringList &links) {
        QDir().mkpath(root + "/" + dir);
        const int n = pageNumber++;
        QByteArray html = "<html><head><title>" + title.toUtf8() + "</title></head><body>\n";
        for (int k = 0; k < perPage / 2; ++k) {
            const PoolPicture &t = thumbs[size_t((n * 7 + k) % thumbs.size())];
            const PoolPicture &b = bigs[size_t((n * 13 + k * 5) % bigs.size())];
            const QString big = picture(dir, b, QStringLiteral("big%1_%2").arg(n).arg(k));
            const QString thumb = picture(dir, t, QStringLiteral("th%1_%2").arg(n).arg(k));
            html += "<a href=\"" + big.toUtf8() + "\"><img src=\"" + thumb.toUtf8() + "\"></a>\n";
        }
        for (const QString &link : links)
            html += "<a href=\"" + link.toUtf8() + "\">page</a>\n";
        html += "<a href=\"http://127.0.0.2:" + QByteArray::number(offsitePort) + "/elsewhere" + QByteArray::number(n)
            + ".html\">away</a> <img src=\"http://127.0.0.3:" + QByteArray::number(offsitePort) + "/away"
            + QByteArray::number(n) + ".jpg\">\n</body></html>\n";
        writeFile(root + "/" + dir + "/" + name, html);
    };

    QStringList level2;
    for (int i = 0; i < fanout; ++i) {
        QStringList level3;
        for (int j = 0; j < fanout; ++j) {
            writePage(QStringLiteral("s%1/p%2").arg(i).arg(j), QStringLiteral("index.html"),
                      QStringLiteral("Page %1.%2").arg(i).arg(j), {});
            level3.append(QStringLiteral("p%1/index.html").arg(j));
        }
        writePage(QStringLiteral("s%1").arg(i), QStringLiteral("index.html"), QStringLiteral("Section %1").arg(i),
                  level3);
        level2.append(QStringLiteral("s%1/index.html").arg(i));
    }
    writePage(QStringLiteral("."), QStringLiteral("index.html"), QStringLiteral("Bench Site"), level2);
    if (list.isOpen() && !list.flush()) {
        std::fprintf(stderr, "crawl_sitegen: cannot write %s\n", argv[6]);
        return 1;
    }
    std::printf("pages %d pictures %lld bytes %lld\n", pageNumber, static_cast<long long>(pictureCount),
                static_cast<long long>(pictureBytes));
    return 0;
}
