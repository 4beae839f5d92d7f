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
