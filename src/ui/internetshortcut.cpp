/*
 * Saves a favourite's address as a two-line Internet shortcut and reads it back: writing goes
 * through writeCrlfLines, while reading scans at most kMaxShortcutBytes of the file for the first
 * "URL=" line.
 */
#include "ui/internetshortcut.h"

#include "history/crlftextfile.h"

#include <QFile>

namespace {
// A shortcut is two short lines; a bigger file is read only this far.
constexpr qint64 kMaxShortcutBytes = 64 * 1024;
const QByteArray kUrlKey = QByteArrayLiteral("URL=");
} // namespace

bool writeInternetShortcut(const QString &path, const QByteArray &address, QString *error)
{
    QByteArray oneLine = address;
    // Both kinds of break are removed before joining, so the address "a\r\nb" is stored as
    // "URL=ab".
    oneLine.replace('\r', QByteArray()).replace('\n', QByteArray());
    return writeCrlfLines(path, {QByteArrayLiteral("[InternetShortcut]"), kUrlKey + oneLine}, error);
}

QByteArray readInternetShortcut(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : splitTextLines(file.read(kMaxShortcutBytes))) {
        if (line.startsWith(kUrlKey))
            return line.mid(kUrlKey.size());
    }
    return {};
}
