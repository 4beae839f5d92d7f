#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

// Replaces a file's contents as a whole: the bytes go to a new file beside
// it, which takes the file's place only once every byte is on disk. A full
// disk or any other failure leaves the old file as it was, and reason
// (when given) gets the system's words. The new file gets permissions when
// they are given.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *reason,
                         std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// A file that replaced another at once, held open until its bytes are
// synced (by its inode: the sync reaches these bytes even after a newer
// file has taken the name). Closed with the object.
class UnsyncedFile
{
public:
    UnsyncedFile() = default;
    UnsyncedFile(int descriptor, QString path);
    ~UnsyncedFile();
    UnsyncedFile(UnsyncedFile &&other) noexcept;
    UnsyncedFile &operator=(UnsyncedFile &&other) noexcept;
    UnsyncedFile(const UnsyncedFile &) = delete;
    UnsyncedFile &operator=(const UnsyncedFile &) = delete;

    int descriptor() const { return m_descriptor; }
    const QString &path() const { return m_path; }

private:
    int m_descriptor = -1;
    QString m_path;
};

// Replaces a file's contents as a whole as writeFileAtomically does, but
// without waiting for the disk: the new file takes the file's place once
// every byte is written, before any is synced. Another process sees the new
// contents at once and a killed process loses none of them (they are in
// the system's cache); only a power cut before the sync (syncFileData on the
// returned file, later and elsewhere) may leave the file empty or old. A
// failure leaves the old file as it was, with the system's words in reason.
std::optional<UnsyncedFile> replaceFileUnsynced(const QString &path, const QByteArray &bytes, QString *reason);

// Puts the file's bytes on disk (fdatasync); false with the system's words.
bool syncFileData(const UnsyncedFile &file, QString *reason);
