#pragma once

#include "html/urlclass.h"

#include <QByteArray>
#include <QString>

// A record of the picture table. The two address parts stay bytes as they
// came from the page; the file name and folder are texts of the file system.
struct PictureRecord
{
    qint64 id = 0; // the record's key; 0 before it is stored
    QByteArray OriginalName;
    QByteArray WebDirectory;
    QString PictureName;
    QString DiskDirectory; // ends with "/"
    qint64 Size = 0;
    int Width = 0;
    int Height = 0;
    UrlClass Type = UrlJpeg; // the class its response declared
    int Checked = 0;
    // pictureDigest of its bytes: written with the record so a later picture
    // of the same bytes finds it; not read back with the record. Empty: not
    // known (the record came from elsewhere).
    QByteArray Digest;

    QString filePath() const { return DiskDirectory + PictureName; }
};
