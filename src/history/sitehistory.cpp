#include "history/sitehistory.h"

#include "history/crlftextfile.h"
#include "history/urlhistory.h"

#include <QFile>

void SiteHistory::LoadSiteHistory(const QString &sitesFolder)
{
    QFile file(sitesFolder + kFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        WriteCrlfLines(sitesFolder + kFileName, {});
        return;
    }
    for (const QByteArray &line : SplitTextLines(file.readAll())) {
        const QString entry = QString::fromUtf8(line).trimmed();
        if (!entry.isEmpty())
            m_entries.append(entry);
    }
}

void DeleteHistoryFiles(const QString &sitesFolder)
{
    QFile::remove(sitesFolder + UrlHistory::kFileName);
    QFile::remove(sitesFolder + SiteHistory::kFileName);
}
