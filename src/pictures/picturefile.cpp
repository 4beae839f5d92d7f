#include "pictures/picturefile.h"

#include "pictures/picturenames.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Past this many taken names the folder is not one a person keeps pictures in.
constexpr int kMaxNumberedNames = 100000;

PictureFileResult failure(const QString &path, const QString &reason)
{
    PictureFileResult result;
    result.path = path;
    result.error = QStringLiteral("Cannot write %1: %2").arg(path, reason);
    return result;
}

bool taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}
} // namespace

PictureFileResult WriteNewPictureFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return failure(folder + name, QStringLiteral("the address gives no file name"));

    // A numbered name must fit as well, or a long taken name would have no
    // free one ("(100000)" and room to spare).
    const QString fitted = FitFileName(name, 255 - 12);
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const QString candidate = n == 1 ? FitFileName(name) : NumberedName(fitted, n);
        const QString path = folder + candidate;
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
            const QString why = complete ? file.errorString() : reason;
            file.remove();
            return failure(path, why);
        }
        PictureFileResult result;
        result.written = true;
        result.fileName = candidate;
        result.path = path;
        return result;
    }
    return failure(folder + name, QStringLiteral("no free file name left"));
}
