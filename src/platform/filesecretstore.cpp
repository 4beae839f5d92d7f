/*
 * Keeps secrets in a file with one line per key, the key and value each percent-encoded and joined
 * by a tab. Every read, write and remove loads the whole file into a map, and any change writes
 * the whole map back atomically with owner-only permissions. FallbackSecretStore passes each call
 * to its first store, and to the fallback only when the first answers Unavailable.
 */
#include "platform/filesecretstore.h"

#include "platform/atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

FileSecretStore::FileSecretStore(QString path)
    : m_path(std::move(path))
{ }

QHash<QString, QString> FileSecretStore::load() const
{
    QHash<QString, QString> secrets;
    QFile file(m_path);
    // A file that is missing or cannot be opened reads as no secrets, so read then answers
    // NotFound rather than Unavailable.
    if (!file.open(QIODevice::ReadOnly))
        return secrets;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        // Percent-encoding turns any tab or newline inside a key or value into an escape, so the
        // first tab of a line always splits key from value. Lines with no tab, such as the empty
        // one after the last newline, are skipped.
        if (tab > 0)
            secrets.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(line.left(tab))),
                           QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(tab + 1))));
    }
    return secrets;
}

SecretStore::Result FileSecretStore::save(const QHash<QString, QString> &secrets)
{
    QByteArray bytes;
    for (auto it = secrets.constBegin(); it != secrets.constEnd(); ++it)
        bytes += it.key().toUtf8().toPercentEncoding() + '\t' + it.value().toUtf8().toPercentEncoding() + '\n';
    // The result of mkpath is not checked: a folder that cannot be made shows up as the atomic
    // write failing, answered as Unavailable.
    QDir().mkpath(QFileInfo(m_path).path());
    if (!writeFileAtomically(m_path, bytes, nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Result::Unavailable;
    m_written = true;
    return Result::Ok;
}

SecretStore::Result FileSecretStore::read(const QString &key, QString *secret)
{
    const QHash<QString, QString> secrets = load();
    const auto it = secrets.constFind(key);
    if (it == secrets.constEnd())
        return Result::NotFound;
    *secret = *it;
    return Result::Ok;
}

SecretStore::Result FileSecretStore::write(const QString &key, const QString &secret)
{
    QHash<QString, QString> secrets = load();
    // value() gives an empty string for a missing key, so contains() is checked too. Without it,
    // an empty secret written under a new key would be taken as already stored and never saved.
    if (secrets.value(key) == secret && secrets.contains(key))
        return Result::Ok;
    secrets.insert(key, secret);
    return save(secrets);
}

SecretStore::Result FileSecretStore::remove(const QString &key)
{
    QHash<QString, QString> secrets = load();
    if (!secrets.remove(key))
        return Result::NotFound;
    return save(secrets);
}

FallbackSecretStore::FallbackSecretStore(std::unique_ptr<SecretStore> first, std::unique_ptr<SecretStore> fallback)
    : m_first(std::move(first))
    , m_fallback(std::move(fallback))
{ }

SecretStore::Result FallbackSecretStore::read(const QString &key, QString *secret)
{
    const Result result = m_first->read(key, secret);
    // Only Unavailable moves on to the fallback. A NotFound from the first store is final, so a
    // secret kept only in the fallback is not read while the first store answers.
    return result == Result::Unavailable ? m_fallback->read(key, secret) : result;
}

SecretStore::Result FallbackSecretStore::write(const QString &key, const QString &secret)
{
    const Result result = m_first->write(key, secret);
    return result == Result::Unavailable ? m_fallback->write(key, secret) : result;
}

SecretStore::Result FallbackSecretStore::remove(const QString &key)
{
    const Result result = m_first->remove(key);
    return result == Result::Unavailable ? m_fallback->remove(key) : result;
}
