#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The outcome of writing one picture file.
struct PictureFileResult
{
    bool written = false;
    QString fileName; // the name really used (a free name when the wished one was taken)
    QString path;     // folder + fileName
    QString error;    // status text naming the file and the system's reason
    QString reason;   // the system's reason alone
};



// A picture's bytes reach their final name in steps, so that a program
// killed at any moment leaves no half file under a picture's name and no
// picture twice:
// 1. WriteTemporaryPictureFile writes the bytes to ".lumora-XXXXXX.part" in
//    the folder (any thread);
// 2. PlacePictureFile chooses a free name N (N and ".N.part" both free),
//    renames the temporary file to ".N.part", runs commit (which records N),
//    then renames ".N.part" to N, never over an existing file;
// 3. RecoverPictureFiles, when a search goes on, finishes step 2 for every
//    ".N.part" that was recorded and removes every other leftover.
PictureFileResult WriteTemporaryPictureFile(const QString &folder, const QByteArray &bytes);

// Step 2 in two halves, so that a worker thread can do the first:
// ReservePictureName moves the temporary file to ".N.part" of a free name N
// (result: fileName N, path the ".N.part"); FinishPictureFile runs commit
// and renames ".N.part" to N (now, or through whenCommitted).
PictureFileResult ReservePictureName(const QString &folder, const QString &fileName, const QString &temporaryPath);
using WhenCommitted = std::function<void(std::function<void()> step)>;
PictureFileResult FinishPictureFile(const QString &folder, const QString &fileName, const QString &partPath,
                                    const std::function<void(const QString &finalName)> &commit,
                                    const WhenCommitted &whenCommitted = {});

// fileName is the wished name; the result names the one used. A commit
// that throws leaves no file behind and fails the placement with its words.
// A store that commits in groups hands the last rename to whenCommitted,
// which runs it once the record is really committed; meanwhile ".N.part"
// keeps the name taken. Without whenCommitted it runs at once.
PictureFileResult PlacePictureFile(const QString &folder, const QString &fileName, const QString &temporaryPath,
                                   const std::function<void(const QString &finalName)> &commit,
                                   const WhenCommitted &whenCommitted = {});

// isRecorded(name): whether the search's store names the file in this folder.
void RecoverPictureFiles(const QString &folder, const std::function<bool(const QString &name)> &isRecorded);
