#include "pictures/picturefile.h"

#include "pictures/errnotext.h"
#include "pictures/picturebodyfile.h"
#include "pictures/picturenames.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Past this many taken names the folder is not one a person keeps pictures in.
constexpr int kMaxNumberedNames = 100000;

PictureFileResult failure(const QString &path, const QString &reason)
{
    PictureFileResult result;
    result.path = path;
    result.error = QStringLiteral("Cannot write %1: %2").arg(path, reason);
    result.reason = reason;
    return result;
}

// One lstat: a dangling link holds its name as well as a file does, and
// this runs a few times for every picture saved into a big folder.
bool taken(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}
} // namespace

namespace {
const QString kTemporaryPrefix = QStringLiteral(".lumora-");
const QString kPartSuffix = QStringLiteral(".part");

QString partNameOf(const QString &fileName)
{
    return u'.' + fileName + kPartSuffix;
}
} // namespace

PictureFileResult writeTemporaryPictureFile(const QString &folder, const QByteArray &bytes)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            kTemporaryPrefix + QString::number(QRandomGenerator::global()->generate64(), 36) + kPartSuffix;
        const QString path = folder + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (taken(path))
                continue;
            return failure(path, file.errorString());
        }
        const bool complete = file.write(bytes) == bytes.size() && file.flush();
        const QString reason = file.errorString();
        file.close();
        if (!complete || file.error() != QFileDevice::NoError) {
            file.remove();
            return failure(folder, complete ? file.errorString() : reason);
        }
        PictureFileResult result;
        result.written = true;
        result.fileName = name;
        result.path = path;
        return result;
    }
    return failure(folder, QStringLiteral("no free temporary name"));
}

namespace {
// Gives the bytes held at `from` (a path, or an unnamed file the first
// time) the name `to`, never replacing a file. False with errno set.
using ClaimName = std::function<bool(const QString &to)>;

PictureFileResult reserveFreeName(const QString &folder, const QString &fileName, const ClaimName &claimFirst,
                                  const std::function<void()> &dropUnclaimed)
{
    if (fileName.isEmpty() || fileName == u"." || fileName == u"..") {
        dropUnclaimed();
        return failure(folder + fileName, QStringLiteral("the address gives no file name"));
    }
    // Room for ".part" around a numbered name.
    const QString fitted = fitFileName(fileName, 255 - 6 - 12);
    QString heldAt; // the ".N.part" held so far, once the bytes have a name
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const QString candidate = n == 1 ? fitFileName(fileName, 255 - 6) : numberedName(fitted, n);
        const QString finalPath = folder + candidate;
        const QString partPath = folder + partNameOf(candidate);
        const bool claimed = heldAt.isEmpty() ? claimFirst(partPath) : renameNoReplace(heldAt, partPath);
        if (!claimed) {
            if (errno == EEXIST)
                continue;
            const QString reason = errnoText(errno);
            if (heldAt.isEmpty())
                dropUnclaimed();
            else
                QFile::remove(heldAt);
            return failure(finalPath, reason);
        }
        heldAt = partPath;
        // Checked only now that ".N.part" is ours: several workers reserve
        // at once, and ".N.part" is free again only once its picture has
        // taken N, so a name taken meanwhile shows here. (Most names are
        // free, so no look beforehand.)
        if (taken(finalPath))
            continue;
        PictureFileResult result;
        result.written = true;
        result.fileName = candidate;
        result.path = partPath;
        return result;
    }
    if (heldAt.isEmpty())
        dropUnclaimed();
    else
        QFile::remove(heldAt);
    return failure(folder + fileName, QStringLiteral("no free file name left"));
}

} // namespace

PictureFileResult reservePictureName(const QString &folder, const QString &fileName, const QString &temporaryPath)
{
    return reserveFreeName(
        folder, fileName, [&temporaryPath](const QString &to) { return renameNoReplace(temporaryPath, to); },
        [&temporaryPath] { QFile::remove(temporaryPath); });
}

PictureFileResult reservePictureBodyFile(const QString &folder, const QString &fileName, PictureBodyFile &file)
{
    // An unclaimed body file is its owner's to drop.
    return reserveFreeName(
        folder, fileName, [&file](const QString &to) { return file.claimAs(to); }, [] {});
}

PictureFileResult writeReservedPictureFile(const QString &folder, const QString &fileName, const QByteArray &bytes)
{
    const std::unique_ptr<PictureBodyFile> file = PictureBodyFile::open(folder);
    if (!file)
        return failure(folder + fileName, errnoText(errno));
    if (!file->write(bytes.constData(), bytes.size()))
        return failure(folder + fileName, file->failure());
    return reservePictureBodyFile(folder, fileName, *file);
}

PictureFileResult finishPictureFile(const QString &folder, const QString &fileName, const QString &partPath,
                                    const std::function<void(const QString &finalName)> &commit,
                                    const WhenCommitted &whenCommitted)
{
    const QString finalPath = folder + fileName;
    try {
        if (commit)
            commit(fileName);
    } catch (const std::exception &error) {
        QFile::remove(partPath);
        return failure(finalPath, QString::fromUtf8(error.what()));
    }
    if (whenCommitted) {
        // Should it fail then, the record exists: the next recovery gives
        // the file its name.
        whenCommitted([partPath, finalPath] { renameNoReplace(partPath, finalPath); });
    } else if (!renameNoReplace(partPath, finalPath)) {
        // Recorded already: the next recovery gives it its name.
        return failure(finalPath, errnoText(errno));
    }
    PictureFileResult result;
    result.written = true;
    result.fileName = fileName;
    result.path = finalPath;
    return result;
}

void recoverPictureFiles(const QString &folder, const std::function<bool(const QString &name)> &isRecorded)
{
    const QStringList leftovers =
        QDir(folder).entryList({u'.' + QStringLiteral("*") + kPartSuffix}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &leftover : leftovers) {
        const QString path = folder + leftover;
        if (leftover.startsWith(kTemporaryPrefix)) {
            QFile::remove(path);
            continue;
        }
        const QString name = leftover.mid(1, leftover.size() - 1 - kPartSuffix.size());
        if (!name.isEmpty() && !taken(folder + name) && isRecorded && isRecorded(name))
            renameNoReplace(path, folder + name);
        else
            QFile::remove(path);
    }
}
