#include "platform/atomicfile.h"

#include <QSaveFile>

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *reason,
                         std::optional<QFileDevice::Permissions> permissions)
{
    const auto fail = [reason](const QString &words) {
        if (reason)
            *reason = words;
        return false;
    };
    QSaveFile file(path);
    // Unbuffered: a buffered write that fails only when commit() flushes it
    // goes unnoticed there, and the short file would replace the whole one
    // (a full disk left files of 0 bytes).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    if (permissions)
        file.setPermissions(*permissions);
    // A write the disk cuts short is tried on, so that the failing call
    // leaves the system's own reason.
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const QString words = file.errorString();
            file.cancelWriting();
            return fail(words);
        }
        done += written;
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}
