#pragma once

#include <QByteArray>
#include <QString>

// The outcome of writing one picture file.
struct PictureFileResult
{
    bool written = false;
    QString fileName; // the name really used (a free name when the wished one was taken)
    QString path;     // folder + fileName
    QString error;    // status text naming the file and the system's reason
};

// Writes bytes unchanged into a new file of the folder (which ends in "/").
// A name that is taken is never overwritten: the earlier picture's record
// still names that file, so the next free name a(2).jpg, a(3).jpg ... is
// used instead. A file that cannot be written completely is removed again
// and reported.
PictureFileResult WriteNewPictureFile(const QString &folder, const QString &name, const QByteArray &bytes);
