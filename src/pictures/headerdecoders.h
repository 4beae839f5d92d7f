#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>

// A picture's width and height as its format's own decoder reads them from
// the header, without the pixels: PNG's chunks before the image data through
// libpng, JPEG, GIF and WebP through Qt's image format plugins. QImageReader
// gives the same answer, but it reads the metadata of every image format
// plugin again for each picture it opens, which cost a crawl a twentieth of
// its processor time; the plugins here are looked up once per process.
// An invalid size when the decoder refuses the header. Safe on any thread.
QSize decoderHeaderSize(const QByteArray &body, QByteArrayView format);
