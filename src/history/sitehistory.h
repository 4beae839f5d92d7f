#pragma once

#include <QString>
#include <QStringList>

class FileSaver;

// The site history: "sitehistory.txt" in the sites folder. Nothing shows it;
// it is read at start, created when missing and deleted with the URL history.
class SiteHistory
{
public:
    static inline const QString kFileName = QStringLiteral("sitehistory.txt");

    // Reads the file, trimming each line and keeping the non-empty ones; a
    // missing or unreadable file is replaced by an empty one. False when
    // that empty file could not be written; error then says why. With a
    // saver the empty file is written on its thread, and a failure reaches
    // the saver's owner.
    bool loadSiteHistory(const QString &sitesFolder, QString *error = nullptr, FileSaver *saver = nullptr);
    const QStringList &entries() const { return m_entries; }

private:
    QStringList m_entries;
};

// At exit with "clear all after exit" on: both history files go; failures
// are ignored.
void deleteHistoryFiles(const QString &sitesFolder);
