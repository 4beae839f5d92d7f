#include "history/urlhistory.h"

#include "history/crlftextfile.h"
#include "html/urladdress.h"
#include "platform/atomicfile.h"
#include "platform/filelock.h"
#include "platform/filesaver.h"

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

// The newest capacity addresses a file lists; nullopt for a missing file
// or one without an address.
std::optional<QStringList> entriesInFile(const QString &path, int capacity)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = splitTextLines(file.readAll());
    // The first line counts the entries, but the entries are the lines
    // themselves: a count damaged or out of step with them must neither
    // drop addresses nor invent blank ones. Only the last capacity entries
    // are looked at, however long the file is; an address written twice
    // (older programs kept "example.org" beside "http://example.org/")
    // counts once, where it was used last.
    QStringList entries;
    for (qsizetype i = lines.size() - 1; i >= 1 && entries.size() < capacity; --i) {
        const QString entry = normalForm(QString::fromUtf8(lines[i]));
        if (!entry.isEmpty() && indexOf(entries, entry) < 0)
            entries.prepend(entry);
    }
    if (entries.isEmpty())
        return std::nullopt;
    return entries;
}

void apply(QStringList &entries, const UrlHistory::Change &change)
{
    if (change.entry.isEmpty()) {
        if (entries.size() > change.capacity)
            entries.remove(0, entries.size() - std::max(change.capacity, 0));
        return;
    }
    const qsizetype found = indexOf(entries, change.entry);
    if (found < 0) {
        if (entries.size() >= change.capacity && !entries.isEmpty())
            entries.removeFirst();
        entries.append(change.entry);
    } else if (found != entries.size() - 1) {
        entries.append(entries.takeAt(found)); // keeps the entry's own spelling
    }
}

// The file as it is now with the changes not yet written on top; the list
// as this program has it when the file has no address.
QStringList mergedEntries(const QString &path, int capacity, const QList<UrlHistory::Change> &changes,
                          quint64 writtenUpTo, const QStringList &ours)
{
    std::optional<QStringList> entries = entriesInFile(path, capacity);
    if (!entries)
        return ours;
    for (const UrlHistory::Change &change : changes)
        if (change.generation > writtenUpTo)
            apply(*entries, change);
    return *entries;
}

QByteArray fileText(const QStringList &entries)
{
    QByteArray text = QByteArray::number(entries.size()) + "\r\n";
    for (const QString &entry : entries)
        text += entry.toUtf8() + "\r\n";
    return text;
}
} // namespace

void UrlHistory::loadUrlHistory()
{
    if (readFile())
        m_editText.clear();
}

bool UrlHistory::readFile()
{
    std::optional<QStringList> entries = entriesInFile(filePath(), m_capacity);
    if (!entries)
        return false;
    m_entries = *entries;
    return true;
}

bool UrlHistory::changeFile(Change change, QString *error)
{
    // The window and the command line may share this file: the entries the
    // other one added since we read it are taken in first, under a lock, so
    // neither drops what the other recorded. Changes stay pending until a
    // save has written them, so a failed one is made again with the next.
    const quint64 written = m_written->load();
    m_pending.removeIf([written](const Change &c) { return c.generation <= written; });
    change.generation = ++m_generation;
    m_pending.append(change);
    const QString path = filePath();
    const QString lockPath = path + QStringLiteral(".lock");

    if (m_saver) {
        // The list shown takes in the file as it is now (a read, which
        // waits on no sync) with our changes on top; the save reads and
        // merges again on the saver's thread under the lock, so what
        // another program writes meanwhile is kept too.
        apply(m_entries, change);
        m_entries = mergedEntries(path, m_capacity, m_pending, written, m_entries);
        m_saver->save(FileSaver::Save{
            path,
            lockPath,
            [path, capacity = m_capacity, changes = m_pending, writtenUpTo = m_written, ours = m_entries](QString *) {
                return std::optional<QByteArray>(
                    fileText(mergedEntries(path, capacity, changes, writtenUpTo->load(), ours)));
            },
            std::nullopt,
            [writtenUpTo = m_written, upTo = m_generation] { writtenUpTo->store(upTo); },
            {}});
        return true;
    }

    QLockFile lock(lockPath);
    QString reason;
    if (!lockForWriting(lock, lockPath, &reason)) {
        apply(m_entries, change);
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, reason);
        return false;
    }
    apply(m_entries, change);
    m_entries = mergedEntries(path, m_capacity, m_pending, written, m_entries);
    if (!writeFileAtomically(path, fileText(m_entries), &reason)) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, reason);
        return false;
    }
    m_written->store(m_generation);
    m_pending.clear();
    return true;
}

bool UrlHistory::addToUrlHistory(const QString &text, QString *error)
{
    m_editText = text;
    const QString entry = normalForm(text);
    if (entry.isEmpty())
        return true;
    return changeFile(Change{entry, m_capacity}, error);
}

bool UrlHistory::changeCapacity(int capacity, QString *error)
{
    m_capacity = capacity;
    if (m_entries.size() <= m_capacity)
        return true;
    return changeFile(Change{QString(), m_capacity}, error);
}
