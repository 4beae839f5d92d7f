#include "history/sitehistory.h"

#include "history/crlftextfile.h"
#include "history/urlhistory.h"

#include <QFile>

bool SiteHistory::loadSiteHistory(const QString &sitesFolder, QString *error)
{
    QFile file(sitesFolder + kFileName);
    if (!file.open(QIODevice::ReadOnly))
        return writeCrlfLines(sitesFolder + kFileName, {}, error);
    for (const QByteArray &line : splitTextLines(file.readAll())) {
        const QString entry = QString::fromUtf8(line).trimmed();
        if (!entry.isEmpty())
            m_entries.append(entry);
    }
    return true;
}

void deleteHistoryFiles(const QString &sitesFolder)
{
    QFile::remove(sitesFolder + UrlHistory::kFileName);
    QFile::remove(sitesFolder + SiteHistory::kFileName);
}
