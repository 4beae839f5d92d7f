/*
 * Reads the site history file into trimmed non-empty lines, creates an empty file when none can be
 * read, and deletes it together with the URL history's file.
 */
#include "history/sitehistory.h"

#include "history/crlftextfile.h"
#include "history/urlhistory.h"
#include "platform/filesaver.h"

#include <QFile>

bool SiteHistory::loadSiteHistory(const QString &sitesFolder, QString *error, FileSaver *saver)
{
    QFile file(sitesFolder + kFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // Without a saver the result is that of the write; with one it is always true, as the
        // saver reports its own failures.
        if (!saver)
            return writeCrlfLines(sitesFolder + kFileName, {}, error);
        saver->save(sitesFolder + kFileName, QByteArray());
        return true;
    }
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
