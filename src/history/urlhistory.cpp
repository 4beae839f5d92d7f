#include "history/urlhistory.h"

#include "history/crlftextfile.h"
#include "platform/filelock.h"
#include "settings/readrules.h"

#include <QFile>
#include <QLockFile>

void UrlHistory::LoadUrlHistory()
{
    if (readFile())
        m_editText.clear();
}

bool UrlHistory::readFile()
{
    QFile file(filePath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = SplitTextLines(file.readAll());
    const int count = ReadRules::number(lines.value(0));
    if (count <= 0)
        return false;
    m_entries.clear();
    // Appending entries 1 to count and dropping the oldest beyond capacity
    // leaves the last capacity of them (lines missing at the end read as
    // empty entries); only those are read, however large the count claims
    // to be.
    const int first = m_capacity > 0 ? qMax(1, count - m_capacity + 1) : count + 1;
    for (int i = first; i <= count; ++i)
        m_entries.append(QString::fromUtf8(lines.value(i)));
    return true;
}

bool UrlHistory::AddToUrlHistory(const QString &text, QString *error)
{
    // The window and the command line may share this file: the entries the
    // other one added since we read it are taken in first, under a lock, so
    // neither drops what the other recorded.
    const QString lockPath = filePath() + QStringLiteral(".lock");
    QLockFile lock(lockPath);
    QString lockError;
    const bool locked = LockForWriting(lock, lockPath, &lockError);
    if (locked)
        readFile();

    qsizetype found = -1;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].compare(text, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        if (m_entries.size() >= m_capacity && !m_entries.isEmpty())
            m_entries.removeFirst();
        m_entries.append(text);
    } else if (found != m_entries.size() - 1) {
        m_entries.append(m_entries.takeAt(found)); // keeps the entry's own spelling
    }
    m_editText = text;
    if (!locked) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(filePath(), lockError);
        return false;
    }
    return save(error);
}

bool UrlHistory::save(QString *error) const
{
    QList<QByteArray> lines;
    lines.append(QByteArray::number(m_entries.size()));
    for (const QString &entry : m_entries)
        lines.append(entry.toUtf8());
    return WriteCrlfLines(filePath(), lines, error);
}
