#include "history/urlhistory.h"

#include "history/crlftextfile.h"
#include "settings/readrules.h"

#include <QFile>

void UrlHistory::LoadUrlHistory()
{
    QFile file(filePath());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = SplitTextLines(file.readAll());
    const int count = ReadRules::number(lines.value(0));
    if (count <= 0)
        return;
    m_entries.clear();
    m_editText.clear();
    for (int i = 1; i <= count; ++i) {
        m_entries.append(QString::fromUtf8(lines.value(i))); // missing lines read as empty entries
        trimToCapacity();
    }
}

bool UrlHistory::AddToUrlHistory(const QString &text)
{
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
    return save();
}

void UrlHistory::trimToCapacity()
{
    while (m_entries.size() > m_capacity && !m_entries.isEmpty())
        m_entries.removeFirst();
}

bool UrlHistory::save() const
{
    QList<QByteArray> lines;
    lines.append(QByteArray::number(m_entries.size()));
    for (const QString &entry : m_entries)
        lines.append(entry.toUtf8());
    return WriteCrlfLines(filePath(), lines);
}
