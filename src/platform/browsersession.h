#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a browser's session file says each of its windows shows: the title
// and address of the window's selected tab, windows in the file's order.
struct BrowserTab
{
    QString title;
    QString address;

    bool operator==(const BrowserTab &) const = default;
};

// Firefox keeps its running session in sessionstore-backups/recovery.jsonlz4
// of its profile: "mozLz40\0", the decompressed size as 4 bytes little-endian,
// then one LZ4 block of JSON. Nothing when the bytes are not such a file, the
// size is past kLongestSession or the block does not decompress to it.
inline constexpr qsizetype kLongestSession = 64 * 1024 * 1024;
std::optional<QByteArray> decompressMozLz4(const QByteArray &file);
// The other way, for tests and tools that make such a file.
QByteArray compressMozLz4(const QByteArray &json);

// The selected tab of every window in a Firefox session's JSON; empty for
// JSON that is not a session.
QList<BrowserTab> firefoxSessionTabs(const QByteArray &json);

// The recovery files of the Firefox profiles under home, the most recently
// written first.
QStringList firefoxSessionFiles(const QString &home);

// The tabs of every session file given, read and decompressed; a file that
// cannot be read or is not a session gives nothing.
QList<BrowserTab> readFirefoxSessions(const QStringList &files);

// The address of the tab a browser window shows, found by the window's
// title ("<page title> — Mozilla Firefox"): the tab whose title the window
// title begins with, followed by the browser's name. Empty when none fits.
QString addressForWindowTitle(const QList<BrowserTab> &tabs, const QString &windowTitle);

// What a Chromium-family session file ("Sessions/Session_<time>" of a
// profile: "SNSS", a version, then commands of a 2-byte size, a 1-byte kind
// and a payload) says: the current page of every open tab, and the address
// of the selected tab of the window that was active last. Titles are
// written late, so a tab's title may still be empty.
struct ChromiumSession
{
    QList<BrowserTab> tabs;
    QString activeAddress;
};
ChromiumSession readChromiumSession(const QByteArray &file);

// The newest session file of each Chromium-family profile under home, the
// most recently written first.
QStringList chromiumSessionFiles(const QString &home);
