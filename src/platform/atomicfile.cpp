#include "platform/atomicfile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

UnsyncedFile::UnsyncedFile(int descriptor, QString path)
    : m_descriptor(descriptor)
    , m_path(std::move(path))
{ }

UnsyncedFile::~UnsyncedFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

UnsyncedFile::UnsyncedFile(UnsyncedFile &&other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_path(std::move(other.m_path))
{ }

UnsyncedFile &UnsyncedFile::operator=(UnsyncedFile &&other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

namespace {
QString systemWords(int error)
{
    return qt_error_string(error);
}

// A new file beside the target, named "<name>.<random>" as no other file
// is; created with the permissions new files get (the umask applies).
int createFileBeside(const QByteArray &target, QByteArray *name)
{
    for (int tries = 0; tries < 100; ++tries) {
        *name = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int descriptor = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST)
            return descriptor;
    }
    errno = EEXIST;
    return -1;
}
} // namespace

std::optional<UnsyncedFile> replaceFileUnsynced(const QString &path, const QByteArray &bytes, QString *reason)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray name;
    const int descriptor = createFileBeside(target, &name);
    const int createError = errno;
    UnsyncedFile file(descriptor, path);
    const auto fail = [&](int error) {
        if (reason)
            *reason = systemWords(error);
        if (file.descriptor() >= 0)
            ::unlink(name.constData());
        return std::nullopt;
    };
    if (descriptor < 0)
        return fail(createError);
    // The file keeps its permissions, as a rewrite in place would.
    if (struct stat old{}; ::stat(target.constData(), &old) == 0)
        ::fchmod(file.descriptor(), old.st_mode & 07777);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(file.descriptor(), bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return fail(written < 0 ? errno : ENOSPC);
        done += written;
    }
    if (::rename(name.constData(), target.constData()) != 0)
        return fail(errno);
    return file;
}

bool syncFileData(const UnsyncedFile &file, QString *reason)
{
    if (::fdatasync(file.descriptor()) == 0)
        return true;
    if (reason)
        *reason = systemWords(errno);
    return false;
}
