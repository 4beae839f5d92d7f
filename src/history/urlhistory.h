#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <memory>

class FileSaver;

// The URL box's list of recent start addresses, oldest first, kept in
// "urlhistory.dat" of the sites folder. Each address is kept once, in the
// normal form a search starts from ("example.org" is "http://example.org/");
// entries match without regard to case.
class UrlHistory
{
public:
    static inline const QString kFileName = QStringLiteral("urlhistory.dat");

    void setSitesFolder(const QString &sitesFolder) { m_sitesFolder = sitesFolder; }
    // With a saver the file is rewritten on its thread (lock, read, merge
    // and write together), and a failure reaches the saver's owner: the
    // changes below then answer true at once.
    void setSaver(FileSaver *saver) { m_saver = saver; }
    void setCapacity(int capacity) { m_capacity = capacity; }
    int capacity() const { return m_capacity; }
    // A new capacity that holds at once: the oldest entries beyond it go and
    // the file is rewritten (under its lock, after taking in what another
    // program wrote). False when the file could not be written; error then
    // gets the file and the reason.
    bool changeCapacity(int capacity, QString *error = nullptr);

    const QStringList &entries() const { return m_entries; }
    // The URL box's edit text, as the history leaves it.
    const QString &editText() const { return m_editText; }
    void setEditText(const QString &text) { m_editText = text; }

    // Reads the file: the newest capacity of the addresses it lists, whatever
    // its count line says, each in its normal form and once. A missing file, or one without an address, leaves
    // the list as it is.
    void loadUrlHistory();
    // Records a start address in its normal form at the end of the list
    // (the newest), once: an entry naming the same address moves there.
    // Blank text, and an address of a scheme no search starts from (not
    // http or https), are not recorded. Rewrites the file, taking in first
    // what another program wrote to it meanwhile (under urlhistory.dat.lock).
    // False when the file could not be written (the list has changed all
    // the same); error then gets the file and the reason.
    bool addToUrlHistory(const QString &text, QString *error = nullptr);

    QString filePath() const { return m_sitesFolder + kFileName; }

    // A change of the list: an address recorded, or (empty entry) the list
    // cut to capacity. Numbered in the order made.
    struct Change
    {
        QString entry;
        int capacity = 0;
        quint64 generation = 0;
    };

private:
    // The list as the file gives it; false (list untouched) for a missing
    // file or one without an address.
    bool readFile();
    // Makes change on the list as the file holds it now (with the changes
    // not yet written) and writes it back under urlhistory.dat.lock. The
    // change is made even when the lock cannot be had; the file is then
    // left alone and the answer is false.
    bool changeFile(Change change, QString *error);

    QString m_sitesFolder;
    FileSaver *m_saver = nullptr;
    QList<Change> m_pending;
    quint64 m_generation = 0;
    // The last change a save has written; set by the saver's thread.
    std::shared_ptr<std::atomic<quint64>> m_written = std::make_shared<std::atomic<quint64>>(0);
    int m_capacity = 10;
    QStringList m_entries;
    QString m_editText;
};
