#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Small pictures kept under tests/fixtures/pictures, for the formats Qt
// cannot write here: "photo.webp" and "photo.avif", 64 x 48 pixels each
// (lossy, of one source picture), and "anim.webp", 32 x 24 pixels in three
// frames.
inline QString fixturePicturePath(const char *name)
{
    return QStringLiteral(LUMORA_PICTURE_FIXTURES "/") + QLatin1String(name);
}

inline QByteArray fixturePicture(const char *name)
{
    QFile file(fixturePicturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
