#pragma once

#include "html/urlclass.h"

#include <QByteArray>
#include <QString>

// A record of the picture table. The two address parts stay bytes as they
// came from the page; the file name and folder are texts of the file system.
struct PictureRecord
{
    qint64 id = 0; // the record's key; 0 before it is stored
    QByteArray originalName;
    QByteArray webDirectory;
    QString pictureName;
    QString diskDirectory; // ends with "/"
    qint64 size = 0;
    int width = 0;
    int height = 0;
    UrlClass type = UrlJpeg; // the class its response declared
    int ticked = 0;
    // pictureDigest of its bytes: written with the record so a later picture
    // of the same bytes finds it; not read back with the record. Empty: not
    // known (the record came from elsewhere).
    QByteArray digest;

    QString filePath() const { return diskDirectory + pictureName; }
};
