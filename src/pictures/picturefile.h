#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class PictureBodyFile;

// The outcome of writing one picture file.
struct PictureFileResult
{
    bool written = false;
    QString fileName; // the name really used (a free name when the wished one was taken)
    QString path; // folder + fileName
    QString error; // status text naming the file and the system's reason
    QString reason; // the system's reason alone
};

// A picture's bytes reach their final name in steps, so that a program
// killed at any moment leaves no half file under a picture's name and no
// picture twice:
// 1. The bytes are written to an unnamed file in the folder
//    (PictureBodyFile: as they arrive, or all at once through
//    writeReservedPictureFile), which reservePictureBodyFile (any thread)
//    links as ".N.part" of a free name N (N and ".N.part" both free;
//    result: fileName N, path the ".N.part"). Where the file system has no
//    unnamed files, the bytes go to ".lumora-XXXXXX.part" first, which is
//    renamed to ".N.part" instead (as reservePictureName does for one that
//    writeTemporaryPictureFile wrote).
// 2. finishPictureFile runs commit (which records N), then renames
//    ".N.part" to N, never over an existing file (now, or through
//    whenCommitted).
// 3. recoverPictureFiles, when a search goes on, finishes step 2 for every
//    ".N.part" that was recorded and removes every other leftover.
PictureFileResult reservePictureBodyFile(const QString &folder, const QString &fileName, PictureBodyFile &file);
PictureFileResult writeReservedPictureFile(const QString &folder, const QString &fileName, const QByteArray &bytes);
PictureFileResult writeTemporaryPictureFile(const QString &folder, const QByteArray &bytes);
PictureFileResult reservePictureName(const QString &folder, const QString &fileName, const QString &temporaryPath);

// A commit that throws leaves no file behind and fails with its words. A
// store that commits in groups hands the last rename to whenCommitted,
// which runs it once the record is really committed; meanwhile ".N.part"
// keeps the name taken. Without whenCommitted it runs at once.
using WhenCommitted = std::function<void(std::function<void()> step)>;
PictureFileResult finishPictureFile(const QString &folder, const QString &fileName, const QString &partPath,
                                    const std::function<void(const QString &finalName)> &commit,
                                    const WhenCommitted &whenCommitted = {});

// isRecorded(name): whether the search's store names the file in this folder.
void recoverPictureFiles(const QString &folder, const std::function<bool(const QString &name)> &isRecorded);
