#pragma once

#include <QHash>
#include <QString>

// A place for passwords outside the settings file: the desktop keyring in the
// program, a map in tests.
class SecretStore
{
public:
    enum class Result
    {
        Ok,
        NotFound,
        Unavailable
    };

    virtual ~SecretStore() = default;
    virtual Result read(const QString &key, QString *secret) = 0;
    virtual Result write(const QString &key, const QString &secret) = 0;
    virtual Result remove(const QString &key) = 0;
};

// Keeps secrets in memory; for tests and for runs without a keyring.
class MemorySecretStore : public SecretStore
{
public:
    Result read(const QString &key, QString *secret) override
    {
        if (!available)
            return Result::Unavailable;
        const auto it = m_secrets.constFind(key);
        if (it == m_secrets.constEnd())
            return Result::NotFound;
        *secret = *it;
        return Result::Ok;
    }
    Result write(const QString &key, const QString &secret) override
    {
        if (!available)
            return Result::Unavailable;
        m_secrets.insert(key, secret);
        return Result::Ok;
    }
    Result remove(const QString &key) override
    {
        if (!available)
            return Result::Unavailable;
        m_secrets.remove(key);
        return Result::Ok;
    }

    bool available = true; // false behaves like a desktop without a keyring service

private:
    QHash<QString, QString> m_secrets;
};
