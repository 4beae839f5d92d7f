#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>

// Real picture files for fixture sites. Noise makes the byte size follow the
// pixel count (a plain colour would compress to almost nothing). Qt writes
// JPEG and PNG; GIF is built by hand.
inline QImage fixtureNoiseImage(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(int(random.bounded(256)), int(random.bounded(256)), (x * 255) / qMax(1, width));
    }
    return image;
}

inline QByteArray fixtureEncoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

inline QByteArray FixtureJpeg(int width, int height, quint32 seed, int quality = 85)
{
    return fixtureEncoded(fixtureNoiseImage(width, height, seed), "JPEG", quality);
}

inline QByteArray fixturePng(int width, int height, quint32 seed)
{
    return fixtureEncoded(fixtureNoiseImage(width, height, seed), "PNG");
}

// A GIF89a with a 128-colour table whose pixels are written as plain 8-bit
// LZW codes, with a clear code before the table would widen the codes: a
// valid file of about width x height bytes.
inline QByteArray fixtureGif(int width, int height, quint32 seed)
{
    QByteArray out("GIF89a");
    auto word = [&](int value) {
        out.append(char(value & 0xff));
        out.append(char((value >> 8) & 0xff));
    };
    word(width);
    word(height);
    out.append(char(0xf6)); // global table, 7 bits of colour resolution, 128 entries
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 128; ++i) {
        out.append(char((i * 2) & 0xff));
        out.append(char((i * 37) & 0xff));
        out.append(char(255 - i * 2));
    }
    out.append(',');
    word(0);
    word(0);
    word(width);
    word(height);
    out.append(char(0));
    out.append(char(7)); // minimum code size: codes are 8 bits wide

    QByteArray codes;
    QRandomGenerator random(seed);
    constexpr char kClear = char(128);
    constexpr char kEnd = char(129);
    int sinceClear = 0;
    codes.append(kClear);
    for (qint64 i = 0; i < qint64(width) * height; ++i) {
        if (sinceClear == 120) {
            codes.append(kClear);
            sinceClear = 0;
        }
        codes.append(char(random.bounded(128)));
        ++sinceClear;
    }
    codes.append(kEnd);
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const qsizetype length = qMin<qsizetype>(255, codes.size() - at);
        out.append(char(length));
        out.append(codes.mid(at, length));
    }
    out.append(char(0));
    out.append(';');
    return out;
}

// A PNG whose header claims width x height pixels, its header checksum made
// right again: a picture too large to read that is no damaged file.
inline QByteArray pngClaimingSize(QByteArray png, quint32 width, quint32 height)
{
    const auto put = [&png](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(value >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : png.mid(12, 17)) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    put(29, ~crc);
    return png;
}
