#pragma once

#include "platform/secretstore.h"

#include <memory>

// Passwords in a file readable by its owner only: where there is no
// keyring and the user asked for them to be kept (lumora --save-password).
// The file holds them as they are, encoded only so that any character
// survives: whoever can read the file can read the passwords, which is why
// it is never used unasked.
class FileSecretStore : public SecretStore
{
public:
    explicit FileSecretStore(QString path);

    Result read(const QString &key, QString *secret) override;
    Result write(const QString &key, const QString &secret) override;
    Result remove(const QString &key) override;

    const QString &path() const { return m_path; }
    // True once a password went into the file in this run.
    bool written() const { return m_written; }

private:
    QHash<QString, QString> load() const;
    Result save(const QHash<QString, QString> &secrets);

    QString m_path;
    bool m_written = false;
};

// The keyring first; where it is unavailable, the fallback.
class FallbackSecretStore : public SecretStore
{
public:
    FallbackSecretStore(std::unique_ptr<SecretStore> first, std::unique_ptr<SecretStore> fallback);

    Result read(const QString &key, QString *secret) override;
    Result write(const QString &key, const QString &secret) override;
    Result remove(const QString &key) override;

private:
    std::unique_ptr<SecretStore> m_first;
    std::unique_ptr<SecretStore> m_fallback;
};
