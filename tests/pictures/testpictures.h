/*
 * noisyImage fills an RGB32 image with a seeded pseudo-random pattern, and encodedImage saves any
 * image through a QBuffer in a Qt format; makeJpeg and makePng chain the two, while makeGif writes
 * its bytes directly.
 */
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

// Small real pictures made on the spot, so no fixture files are needed.

inline QImage noisyImage(int width, int height, int seed = 1)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The same seed gives the same pixels on every run; the three shifts step the value once per
    // pixel, and its low three bytes become red, green and blue.
    quint32 x = 2463534242u + quint32(seed);
    for (int y = 0; y < height; ++y) {
        for (int col = 0; col < width; ++col) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            image.setPixel(col, y, qRgb(x & 0xff, (x >> 8) & 0xff, (x >> 16) & 0xff));
        }
    }
    return image;
}

inline QByteArray encodedImage(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray makeJpeg(int width = 32, int height = 24, int seed = 1)
{
    return encodedImage(noisyImage(width, height, seed), "JPEG");
}

inline QByteArray makePng(int width = 32, int height = 24, int seed = 1)
{
    return encodedImage(noisyImage(width, height, seed), "PNG");
}

// Qt writes no GIF, so this builds one by hand: four colours, every frame a
// stripe pattern, LZW data kept at 3-bit codes by a clear code after every
// two pixels.
inline QByteArray makeGif(int width = 16, int height = 16, int frames = 1)
{
    QByteArray gif("GIF89a");
    auto put16 = [&gif](int v) {
        gif += char(v & 0xff);
        gif += char((v >> 8) & 0xff);
    };
    put16(width);
    put16(height);
    gif += char(0xF1);
    gif += char(0);
    gif += char(0);
    // Three bytes for each of the four colours, matching the 2-bit pixel values written below.
    const unsigned char palette[12] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    gif.append(reinterpret_cast<const char *>(palette), 12);
    if (frames > 1) {
        gif += QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    }
    for (int f = 0; f < frames; ++f) {
        gif += QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
        gif += char(0x2C);
        put16(0);
        put16(0);
        put16(width);
        put16(height);
        gif += char(0);
        gif += char(2); // LZW minimum code size

        QByteArray data;
        quint32 bits = 0;
        int count = 0;
        // Puts one 3-bit code above the bits already held and moves out whole bytes, low bits
        // first; leftover bits wait for the next code.
        auto code = [&](int c) {
            bits |= quint32(c) << count;
            count += 3;
            while (count >= 8) {
                data += char(bits & 0xff);
                bits >>= 8;
                count -= 8;
            }
        };
        const int pixels = width * height;
        // Code 4, the clear code for a minimum code size of 2, precedes each pair of pixels. Each
        // pixel's colour is its row plus the frame number, modulo 4, so each frame shifts the
        // stripes down one row.
        for (int i = 0; i < pixels; i += 2) {
            code(4);
            code((i / width + f) % 4);
            if (i + 1 < pixels)
                code(((i + 1) / width + f) % 4);
        }
        // Code 5 ends the data, and any bits still held go out in a last, zero-padded byte.
        code(5);
        if (count > 0)
            data += char(bits & 0xff);
        // Sub-blocks hold at most 255 bytes, each led by its length; the zero byte after the loop
        // ends the frame.
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            gif += char(block.size());
            gif += block;
        }
        gif += char(0);
    }
    gif += char(0x3B);
    return gif;
}
