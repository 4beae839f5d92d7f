#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr char kHeader[] =
    "# Lumora settings. One [key path] section per key, one name=value line per value.\n"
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

Registry::Registry(QString filePath)
    : m_filePath(std::move(filePath))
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

void Registry::load()
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return; // no file yet: an empty registry
    Key *current = nullptr;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            const QString path = QString::fromUtf8(unescape(line.mid(1, line.size() - 2)));
            current = findKey(path);
            if (!current) {
                m_keys.append(Key{path, {}});
                current = &m_keys.last();
            }
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        if (!current || eq < 0)
            continue; // not ours: skipped rather than lost on the next save of its key
        const QString name = QString::fromUtf8(unescape(line.left(eq)));
        const QByteArray data = unescape(line.mid(eq + 1));
        bool replaced = false;
        for (Value &v : current->values) {
            if (sameName(v.name, name)) {
                v.data = data;
                replaced = true;
            }
        }
        if (!replaced)
            current->values.append(Value{name, data});
    }
}

Registry::Key *Registry::findKey(const QString &keyPath)
{
    for (Key &key : m_keys)
        if (sameName(key.path, keyPath))
            return &key;
    return nullptr;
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
    if (!findKey(keyPath))
        m_keys.append(Key{keyPath, {}});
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
    createKey(keyPath);
    Key *key = findKey(keyPath);
    for (Value &v : key->values) {
        if (sameName(v.name, name)) {
            if (v.data == data)
                return; // the same text again: the file already says so
            v.data = data;
            changed();
            return;
        }
    }
    key->values.append(Value{name, data});
    changed();
}

void Registry::removeValue(const QString &keyPath, const QString &name)
{
    Key *key = findKey(keyPath);
    if (!key)
        return;
    const auto removed = key->values.removeIf([&](const Value &v) { return sameName(v.name, name); });
    if (removed > 0)
        changed();
}

void Registry::changed()
{
    if (m_batchDepth > 0)
        m_dirty = true;
    else
        save();
}

void Registry::save() const
{
    const QFileInfo info(m_filePath);
    if (!QDir().mkpath(info.absolutePath()))
        throw RegistryError("Cannot create " + info.absolutePath().toStdString());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        throw RegistryError("Cannot write " + m_filePath.toStdString() + ": " + file.errorString().toStdString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray text = kHeader;
    for (const Key &key : m_keys) {
        text += '\n';
        text += '[' + escape(key.path.toUtf8()) + "]\n";
        for (const Value &v : key.values)
            text += escape(v.name.toUtf8()) + '=' + escape(v.data) + '\n';
    }
    file.write(text);
    if (!file.commit())
        throw RegistryError("Cannot write " + m_filePath.toStdString() + ": " + file.errorString().toStdString());
}

Registry::Batch::Batch(Registry &registry)
    : m_registry(registry)
{
    ++m_registry.m_batchDepth;
}

Registry::Batch::~Batch() noexcept(false)
{
    if (--m_registry.m_batchDepth == 0 && m_registry.m_dirty) {
        m_registry.m_dirty = false;
        if (std::uncaught_exceptions() == 0)
            m_registry.save();
    }
}
