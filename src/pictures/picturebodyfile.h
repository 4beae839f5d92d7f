#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// A read-only view of a file's bytes; bytes() is valid as long as the view.
// A large file is mapped into memory (no copy), a small one read into a
// buffer this thread keeps for the next: mapping costs a page-table set-up
// and, at its end, a flush of every processor running the program's
// threads, which for a picture of a few dozen KB costs far more than
// reading it. One view per thread at a time.
class FileBytes
{
public:
    // Files from this size on are mapped.
    static constexpr qint64 kMappedFrom = 1024 * 1024;

    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    // The first size bytes of an open file; an empty view for 0 bytes.
    // False with errno set when the system refused.
    bool load(int fd, qint64 size);
    const QByteArray &bytes() const { return m_bytes; }

private:
    void *m_mapped = nullptr;
    qint64 m_mappedSize = 0;
    QByteArray m_bytes;
};

// A picture's bytes, written as they arrive into a file in the picture
// folder that has no name yet: an unnamed file (O_TMPFILE), or
// ".lumora-XXXX.part" where the file system has none (or /proc is not there
// to name one). Nothing but the owner sees the file until claimAs gives it
// a name; an unclaimed file is gone when the owner closes it (the named
// fallback is removed then), so a cut, failed or dropped picture leaves
// nothing behind.
class PictureBodyFile
{
public:
    // Null, with errno set, when no file could be made in the folder.
    static std::unique_ptr<PictureBodyFile> open(const QString &folder);
    ~PictureBodyFile();
    PictureBodyFile(const PictureBodyFile &) = delete;
    PictureBodyFile &operator=(const PictureBodyFile &) = delete;

    // Appends bytes. After the first write that failed (a full disk) the
    // file takes nothing more and failure() gives the system's reason.
    bool write(const char *data, qint64 size);
    bool failed() const { return !m_failure.isEmpty(); }
    const QString &failure() const { return m_failure; }
    qint64 size() const { return m_size; }

    // The bytes written, for reading.
    bool read(FileBytes &view) const { return view.load(m_fd, m_size); }

    // Gives the bytes the name `to`, never replacing a file; false with
    // errno set (EEXIST: the name is taken). The first claim links the
    // file (or renames the named fallback); after that the file is the
    // caller's to move or remove.
    bool claimAs(const QString &to);

private:
    PictureBodyFile(int fd, QString temporaryPath);

    int m_fd = -1;
    QString m_temporaryPath; // the named fallback until it is claimed; empty for an unnamed file
    qint64 m_size = 0;
    QString m_failure;
    bool m_claimed = false;
};

// Renames without ever replacing a file. False with errno set on failure
// (EEXIST: the name is taken).
bool renameNoReplace(const QString &from, const QString &to);
