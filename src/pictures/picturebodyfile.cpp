/*
 * Writes a picture's bytes to a file with no visible name and reads them back for checking.
 * PictureBodyFile prefers an unnamed O_TMPFILE file and falls back to a randomly named .part file
 * created exclusively. write appends through the descriptor and keeps the first failure's text,
 * and read passes the written length to FileBytes. claimAs links or renames the file under its
 * final name without replacing anything. FileBytes maps large files and points small ones at a
 * per-thread buffer, so a small view holds only until the next load on the same thread.
 */
#include "pictures/picturebodyfile.h"

#include "pictures/errnotext.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

FileBytes::~FileBytes()
{
    // Only a mapped view owns memory; a buffered view points into the thread's buffer, which
    // stays.
    if (m_mapped)
        ::munmap(m_mapped, std::size_t(m_mappedSize));
}

bool FileBytes::load(int fd, qint64 size)
{
    // mmap refuses a length of zero, so an empty file gives an empty view without a system call.
    if (size <= 0)
        return true;
    if (size >= kMappedFrom) {
        // Read whole by the digest right after: the pages are faulted in at once.
        void *address = ::mmap(nullptr, std::size_t(size), PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
        if (address == MAP_FAILED)
            return false;
        m_mapped = address;
        m_mappedSize = size;
        m_bytes = QByteArray::fromRawData(static_cast<const char *>(address), qsizetype(size));
        return true;
    }
    // Grows to the largest small picture and stays: no allocation per picture.
    static thread_local QByteArray buffer;
    // The buffer never shrinks, so it is resized only for a picture larger than any before on this
    // thread.
    if (buffer.size() < size)
        buffer.resize(qsizetype(size));
    char *into = buffer.data();
    qint64 done = 0;
    while (done < size) {
        // pread reads from offset 0 whatever the descriptor's position is, which the writes have
        // moved to the end.
        const ssize_t got = ::pread(fd, into + done, std::size_t(size - done), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO; // shorter than written: not this program's file any more
            return false;
        }
        done += got;
    }
    // A raw view into the thread's buffer, so the next load on this thread overwrites these bytes.
    m_bytes = QByteArray::fromRawData(into, qsizetype(size));
    return true;
}

bool renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS means the file system or kernel lacks RENAME_NOREPLACE. Any other error,
    // such as EEXIST, is returned as the answer.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a hard link claims the name just
    // as atomically.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    // The source's unlink is not checked, because the target already holds the bytes.
    return true;
}

namespace {
// An unnamed file is named through /proc; without it the fallback is used.
bool canNameUnnamedFiles()
{
    // Checked once per process; later calls reuse the answer.
    static const bool procThere = ::access("/proc/self/fd", F_OK) == 0;
    return procThere;
}

// ".lumora-XXXX.part", created new; -1 with errno set.
int openNamedTemporary(const QString &folder, QString &path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A random 64-bit number in base 36 gives at most 13 characters. O_EXCL makes a taken name
        // fail with EEXIST, and another name is drawn, up to 100 tries.
        path = folder + QStringLiteral(".lumora-") + QString::number(QRandomGenerator::global()->generate64(), 36)
            + QStringLiteral(".part");
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Any error other than a name collision ends the attempts at once.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}
} // namespace

std::unique_ptr<PictureBodyFile> PictureBodyFile::open(const QString &folder)
{
    if (canNameUnnamedFiles()) {
        // Read and write: the checks read the bytes back through a mapping.
        const int fd = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0)
            return std::unique_ptr<PictureBodyFile>(new PictureBodyFile(fd, QString()));
        // These errors mean there is no O_TMPFILE here, so the named fallback is tried. Others,
        // such as a missing folder or no permission, end with null.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return nullptr;
    }
    QString path;
    const int fd = openNamedTemporary(folder, path);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<PictureBodyFile>(new PictureBodyFile(fd, path));
}

PictureBodyFile::PictureBodyFile(int fd, QString temporaryPath)
    : m_fd(fd)
    , m_temporaryPath(std::move(temporaryPath))
{ }

PictureBodyFile::~PictureBodyFile()
{
    ::close(m_fd);
    // An unnamed file disappears on close by itself; only an unclaimed named fallback needs
    // unlinking.
    if (!m_claimed && !m_temporaryPath.isEmpty())
        ::unlink(QFile::encodeName(m_temporaryPath).constData());
}

bool PictureBodyFile::write(const char *data, qint64 size)
{
    if (failed())
        return false;
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, std::size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A zero-byte write, or an errno of 0, is reported as EIO so that m_failure is never
            // empty after a failure, since failed() depends on it.
            m_failure = errnoText(written < 0 && errno ? errno : EIO);
            return false;
        }
        data += written;
        size -= written;
        m_size += written;
    }
    return true;
}

bool PictureBodyFile::claimAs(const QString &to)
{
    if (m_claimed) {
        errno = EINVAL;
        return false;
    }
    bool claimed = false;
    if (m_temporaryPath.isEmpty()) {
        // linkat never replaces an existing name.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
        // The unnamed file is reached through its descriptor's /proc entry. AT_SYMLINK_FOLLOW
        // makes linkat link the file itself, not that symlink.
        claimed =
            ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, QFile::encodeName(to).constData(), AT_SYMLINK_FOLLOW) == 0;
    } else {
        claimed = renameNoReplace(m_temporaryPath, to);
    }
    // Only a successful claim is recorded, so after EEXIST the caller can try another name.
    m_claimed = claimed;
    return claimed;
}
