#include "history/urlhistory.h"

#include "history/crlftextfile.h"
#include "html/urladdress.h"
#include "platform/filelock.h"

#include <QFile>
#include <QLockFile>

#include <algorithm>

namespace {
// The one spelling an address is kept under: the address a search would
// start from. Empty for blank text and for a scheme no search starts from.
QString normalForm(const QString &text)
{
    const QByteArray typed = text.trimmed().toUtf8();
    if (typed.isEmpty())
        return {};
    const QByteArray scheme = startAddressScheme(typed);
    if (!scheme.isEmpty() && scheme != "http" && scheme != "https")
        return {};
    return QString::fromUtf8(normaliseStartUrl(typed));
}

qsizetype indexOf(const QStringList &entries, const QString &entry)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].compare(entry, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
} // namespace

void UrlHistory::loadUrlHistory()
{
    if (readFile())
        m_editText.clear();
}

bool UrlHistory::readFile()
{
    QFile file(filePath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = splitTextLines(file.readAll());
    // The first line counts the entries, but the entries are the lines
    // themselves: a count damaged or out of step with them must neither
    // drop addresses nor invent blank ones. Only the last capacity entries
    // are looked at, however long the file is; an address written twice
    // (older programs kept "example.org" beside "http://example.org/")
    // counts once, where it was used last.
    QStringList entries;
    for (qsizetype i = lines.size() - 1; i >= 1 && entries.size() < m_capacity; --i) {
        const QString entry = normalForm(QString::fromUtf8(lines[i]));
        if (!entry.isEmpty() && indexOf(entries, entry) < 0)
            entries.prepend(entry);
    }
    if (entries.isEmpty())
        return false;
    m_entries = entries;
    return true;
}

bool UrlHistory::changeFile(const std::function<void()> &change, QString *error)
{
    // The window and the command line may share this file: the entries the
    // other one added since we read it are taken in first, under a lock, so
    // neither drops what the other recorded.
    const QString lockPath = filePath() + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    QString lockError;
    const bool locked = lockForWriting(lock, lockPath, &lockError);
    if (locked)
        readFile();
    change();
    if (!locked) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(filePath(), lockError);
        return false;
    }
    return save(error);
}

bool UrlHistory::addToUrlHistory(const QString &text, QString *error)
{
    m_editText = text;
    const QString entry = normalForm(text);
    if (entry.isEmpty())
        return true;
    return changeFile(
        [&] {
            const qsizetype found = indexOf(m_entries, entry);
            if (found < 0) {
                if (m_entries.size() >= m_capacity && !m_entries.isEmpty())
                    m_entries.removeFirst();
                m_entries.append(entry);
            } else if (found != m_entries.size() - 1) {
                m_entries.append(m_entries.takeAt(found)); // keeps the entry's own spelling
            }
        },
        error);
}

bool UrlHistory::changeCapacity(int capacity, QString *error)
{
    m_capacity = capacity;
    if (m_entries.size() <= m_capacity)
        return true;
    return changeFile(
        [this] {
            if (m_entries.size() > m_capacity)
                m_entries.remove(0, m_entries.size() - std::max(m_capacity, 0));
        },
        error);
}

bool UrlHistory::save(QString *error) const
{
    QList<QByteArray> lines;
    lines.append(QByteArray::number(m_entries.size()));
    for (const QString &entry : m_entries)
        lines.append(entry.toUtf8());
    return writeCrlfLines(filePath(), lines, error);
}
