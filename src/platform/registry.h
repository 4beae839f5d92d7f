#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>

class FileSaver;

// Writing the settings file failed; the text names the file and the reason.
class RegistryError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// String values under key paths such as "\Software\Lumora\srl", kept in one
// text file. Key paths and value names match without regard to letter case,
// as they do in a registry. Values are byte strings and round-trip exactly.
// Every change rewrites the file atomically (a crash mid-write leaves the old
// file), readable and writable by the user only. Several programs may share
// the file: a write takes the lock file beside it, reads the file again and
// changes only the values this object changed; the values read here are
// those of the file when it was loaded, with this object's changes.
//
// With a saver, the writes happen on the saver's thread (lock, read, merge
// and write together) and a failure reaches the saver's owner instead of
// throwing; without one, each change is on disk when the call returns.
class Registry
{
public:
    explicit Registry(QString filePath, FileSaver *saver = nullptr);

    QString filePath() const { return m_filePath; }

    // Creates the key when it is absent (written with the next change).
    void createKey(const QString &keyPath);
    bool hasValue(const QString &keyPath, const QString &name) const;
    // The stored bytes; empty when the value or the key is absent.
    QByteArray value(const QString &keyPath, const QString &name) const;
    void setValue(const QString &keyPath, const QString &name, const QByteArray &value);
    void removeValue(const QString &keyPath, const QString &name);

    // The file's contents: its keys in file order, each with its values.
    struct Value
    {
        QString name;
        QByteArray data;
    };
    struct Key
    {
        QString path;
        QList<Value> values;
    };

    // Holds back the file writes of a group of changes until it goes out of
    // scope, so a load that writes back twenty defaults writes the file once.
    class Batch
    {
    public:
        explicit Batch(Registry &registry);
        ~Batch() noexcept(false);
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        Registry &m_registry;
    };

    // The file's text form of a value or name: bytes outside printable ASCII,
    // '%' and '=' become %XX.
    static QByteArray escape(const QByteArray &raw);
    static QByteArray unescape(const QByteArray &text);

private:
    // A value set (data) or removed (no data) since the last write, or a
    // key created (keyOnly). Numbered in the order made.
    struct Change
    {
        QString keyPath;
        QString name;
        std::optional<QByteArray> data;
        quint64 generation = 0;
        bool keyOnly = false;
    };

    // False when the file exists but cannot be read.
    static bool readFile(const QString &path, QList<Key> &keys);
    void load();
    void changed(const QString &keyPath, const QString &name, const std::optional<QByteArray> &data);
    void save();
    // The file's text as it is now at path with the changes made after
    // writtenUpTo on top; nullopt with the reason when it cannot be had.
    static std::optional<QByteArray> mergedText(const QString &path, const QList<Change> &changes, quint64 writtenUpTo,
                                                QString *reason);
    Key *findKey(const QString &keyPath);
    const Key *findKey(const QString &keyPath) const;

    QString m_filePath;
    QList<Key> m_keys;
    FileSaver *m_saver = nullptr;
    QList<Change> m_pending;
    quint64 m_generation = 0;
    // The last change a save has written; set by the saver's thread.
    std::shared_ptr<std::atomic<quint64>> m_written = std::make_shared<std::atomic<quint64>>(0);
    int m_batchDepth = 0;
    bool m_dirty = false;
};
