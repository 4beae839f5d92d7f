#include "platform/registry.h"

#include "platform/atomicfile.h"
#include "platform/filelock.h"
#include "platform/filesaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {
constexpr char kHeader[] = "# Lumora settings. One [key path] section per key, one name=value line per value.\n"
                           "# Bytes outside printable ASCII, and '%' and '=', are written as %XX.\n";

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

Registry::Registry(QString filePath, FileSaver *saver)
    : m_filePath(std::move(filePath))
    , m_saver(saver)
{
    load();
}

QByteArray Registry::escape(const QByteArray &raw)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(raw.size());
    for (char ch : raw) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F || c == '%' || c == '=') {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

QByteArray Registry::unescape(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {
Registry::Key *keyIn(QList<Registry::Key> &keys, const QString &keyPath)
{
    for (Registry::Key &key : keys)
        if (sameName(key.path, keyPath))
            return &key;
    return nullptr;
}

Registry::Key &keyMadeIn(QList<Registry::Key> &keys, const QString &keyPath)
{
    if (Registry::Key *key = keyIn(keys, keyPath))
        return *key;
    keys.append(Registry::Key{keyPath, {}});
    return keys.last();
}

// Sets a value, or removes it when data is absent; true when that changed
// anything.
bool putValue(QList<Registry::Key> &keys, const QString &keyPath, const QString &name,
              const std::optional<QByteArray> &data)
{
    if (!data) {
        Registry::Key *key = keyIn(keys, keyPath);
        return key && key->values.removeIf([&](const Registry::Value &v) { return sameName(v.name, name); }) > 0;
    }
    Registry::Key &key = keyMadeIn(keys, keyPath);
    for (Registry::Value &v : key.values) {
        if (sameName(v.name, name)) {
            if (v.data == *data)
                return false;
            v.data = *data;
            return true;
        }
    }
    key.values.append(Registry::Value{name, *data});
    return true;
}
} // namespace

bool Registry::readFile(const QString &path, QList<Key> &keys)
{
    keys.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return !file.exists(); // no file yet: an empty registry
    Key *current = nullptr;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            current = &keyMadeIn(keys, QString::fromUtf8(unescape(line.mid(1, line.size() - 2))));
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!current || eq < 0)
            continue; // not ours: skipped
        putValue(keys, current->path, QString::fromUtf8(unescape(line.left(eq))), unescape(line.mid(eq + 1)));
    }
    return true;
}

void Registry::load()
{
    readFile(m_filePath, m_keys);
}

Registry::Key *Registry::findKey(const QString &keyPath)
{
    return keyIn(m_keys, keyPath);
}

const Registry::Key *Registry::findKey(const QString &keyPath) const
{
    for (const Key &key : m_keys)
        if (sameName(key.path, keyPath))
            return &key;
    return nullptr;
}

void Registry::createKey(const QString &keyPath)
{
    if (findKey(keyPath))
        return;
    m_keys.append(Key{keyPath, {}});
    m_pending.append(Change{keyPath, {}, std::nullopt, ++m_generation, true});
}

bool Registry::hasValue(const QString &keyPath, const QString &name) const
{
    if (const Key *key = findKey(keyPath))
        for (const Value &v : key->values)
            if (sameName(v.name, name))
                return true;
    return false;
}

QByteArray Registry::value(const QString &keyPath, const QString &name) const
{
    if (const Key *key = findKey(keyPath))
        for (const Value &v : key->values)
            if (sameName(v.name, name))
                return v.data;
    return {};
}

void Registry::setValue(const QString &keyPath, const QString &name, const QByteArray &data)
{
    // The same text again: the file already says so, or another program
    // changed it since and its text stays.
    if (putValue(m_keys, keyPath, name, data))
        changed(keyPath, name, data);
}

void Registry::removeValue(const QString &keyPath, const QString &name)
{
    if (putValue(m_keys, keyPath, name, std::nullopt))
        changed(keyPath, name, std::nullopt);
}

void Registry::changed(const QString &keyPath, const QString &name, const std::optional<QByteArray> &data)
{
    m_pending.removeIf(
        [&](const Change &c) { return !c.keyOnly && sameName(c.keyPath, keyPath) && sameName(c.name, name); });
    m_pending.append(Change{keyPath, name, data, ++m_generation});
    if (m_batchDepth > 0)
        m_dirty = true;
    else
        save();
}

std::optional<QByteArray> Registry::mergedText(const QString &path, const QList<Change> &changes, quint64 writtenUpTo,
                                               QString *reason)
{
    QList<Key> keys;
    if (!readFile(path, keys)) {
        *reason = QStringLiteral("it cannot be read again to keep the values other programs saved");
        return std::nullopt;
    }
    for (const Change &change : changes) {
        if (change.generation <= writtenUpTo)
            continue; // an earlier save wrote it already
        if (change.keyOnly)
            keyMadeIn(keys, change.keyPath);
        else
            putValue(keys, change.keyPath, change.name, change.data);
    }

    QByteArray text = kHeader;
    for (const Key &key : std::as_const(keys)) {
        text += '\n';
        text += '[' + escape(key.path.toUtf8()) + "]\n";
        for (const Value &v : key.values)
            text += escape(v.name.toUtf8()) + '=' + escape(v.data) + '\n';
    }
    return text;
}

void Registry::save()
{
    // The window and the command line share this file. Each writes the file
    // as it is now with only its own changes on top, under a lock, so
    // neither brings back a value the other has saved since it read it.
    const QString lockPath = m_filePath + QStringLiteral(".lock");
    const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Changes stay pending until a save has written them: a failed write is
    // tried again with the next change.
    const quint64 written = m_written->load();
    m_pending.removeIf([written](const Change &c) { return c.generation <= written; });

    if (m_saver) {
        // The read, the merge and the write all happen on the saver's
        // thread under the lock, each save carrying every change not yet
        // written; a later save that replaces a queued one carries its
        // changes too, and one that runs after it skips what it wrote.
        const quint64 upTo = m_generation;
        m_saver->save(
            FileSaver::Save{m_filePath,
                            lockPath,
                            [path = m_filePath, changes = m_pending, writtenUpTo = m_written](QString *reason) {
                                return mergedText(path, changes, writtenUpTo->load(), reason);
                            },
                            permissions,
                            [writtenUpTo = m_written, upTo] { writtenUpTo->store(upTo); },
                            {},
                            true});
        return;
    }

    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        throw RegistryError("Cannot create " + info.absolutePath().toStdString());
    const auto cannotWrite = [this](const QString &reason) {
        return RegistryError(QStringLiteral("Cannot write %1: %2").arg(m_filePath, reason).toStdString());
    };
    QLockFile lock(lockPath);
    QString reason;
    if (!lockForWriting(lock, lockPath, &reason))
        throw cannotWrite(reason);
    const std::optional<QByteArray> text = mergedText(m_filePath, m_pending, written, &reason);
    if (!text || !writeFileAtomically(m_filePath, *text, &reason, permissions))
        throw cannotWrite(reason);
    m_written->store(m_generation);
    m_pending.clear();
}

Registry::Batch::Batch(Registry &registry)
    : m_registry(registry)
{
    ++m_registry.m_batchDepth;
}

// NOLINTNEXTLINE(bugprone-exception-escape): declared to throw; a failed save is the batch's answer, never while unwinding
Registry::Batch::~Batch() noexcept(false)
{
    if (--m_registry.m_batchDepth == 0 && m_registry.m_dirty) {
        m_registry.m_dirty = false;
        if (std::uncaught_exceptions() == 0)
            m_registry.save();
    }
}
