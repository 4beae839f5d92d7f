#pragma once

#include <QString>
#include <QStringList>

// The URL box's list of recent start addresses, oldest first, kept in
// "urlhistory.dat" of the sites folder. Entries match without regard to case.
class UrlHistory
{
public:
    static inline const QString kFileName = QStringLiteral("urlhistory.dat");

    void setSitesFolder(const QString &sitesFolder) { m_sitesFolder = sitesFolder; }
    void setCapacity(int capacity) { m_capacity = capacity; }
    int capacity() const { return m_capacity; }

    const QStringList &entries() const { return m_entries; }
    // The URL box's edit text, as the history leaves it.
    const QString &editText() const { return m_editText; }
    void setEditText(const QString &text) { m_editText = text; }

    // Reads the file: the newest capacity of the addresses it lists, whatever
    // its count line says. A missing file, or one without an address, leaves
    // the list as it is.
    void LoadUrlHistory();
    // Records a start address and rewrites the file, taking in first what
    // another program wrote to it meanwhile (under urlhistory.dat.lock). False
    // when the file could not be written (the list has changed all the same);
    // error then gets the file and the reason.
    bool AddToUrlHistory(const QString &text, QString *error = nullptr);

    QString filePath() const { return m_sitesFolder + kFileName; }

private:
    // The list as the file gives it; false (list untouched) for a missing
    // file or one without an address.
    bool readFile();
    bool save(QString *error) const;

    QString m_sitesFolder;
    int m_capacity = 10;
    QStringList m_entries;
    QString m_editText;
};
