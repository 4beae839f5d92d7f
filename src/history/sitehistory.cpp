#include "history/sitehistory.h"

#include "history/crlftextfile.h"
#include "history/urlhistory.h"

#include <QFile>

bool SiteHistory::LoadSiteHistory(const QString &sitesFolder, QString *error)
{
    QFile file(sitesFolder + kFileName);
    if (!file.open(QIODevice::ReadOnly))
        return WriteCrlfLines(sitesFolder + kFileName, {}, error);
    for (const QByteArray &line : SplitTextLines(file.readAll())) {
        const QString entry = QString::fromUtf8(line).trimmed();
        if (!entry.isEmpty())
            m_entries.append(entry);
    }
    return true;
}

void DeleteHistoryFiles(const QString &sitesFolder)
{
    QFile::remove(sitesFolder + UrlHistory::kFileName);
    QFile::remove(sitesFolder + SiteHistory::kFileName);
}
