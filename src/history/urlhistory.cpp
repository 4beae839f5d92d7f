#include "history/urlhistory.h"

#include "history/crlftextfile.h"
#include "platform/filelock.h"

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
    // The first line counts the entries, but the entries are the lines
    // themselves: a count damaged or out of step with them must neither
    // drop addresses nor invent blank ones. Only the last capacity lines
    // are looked at, however long the file is.
    QStringList entries;
    for (qsizetype i = lines.size() - 1; i >= 1 && entries.size() < m_capacity; --i) {
        const QByteArray entry = lines[i].trimmed();
        if (!entry.isEmpty())
            entries.prepend(QString::fromUtf8(entry));
    }
    if (entries.isEmpty())
        return false;
    m_entries = entries;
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
