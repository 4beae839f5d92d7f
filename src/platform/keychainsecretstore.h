#pragma once

#include "platform/secretstore.h"

// The desktop keyring (Secret Service or KWallet) through QtKeychain.
// Each call waits for its job, bounded by a time-out, so a missing keyring
// service costs at most that long once: after the first "unavailable" answer
// the store answers "unavailable" at once.
class KeychainSecretStore : public SecretStore
{
public:
    static constexpr int kJobTimeoutMs = 5000;

    explicit KeychainSecretStore(QString service = QStringLiteral("Lumora"), int jobTimeoutMs = kJobTimeoutMs);

    Result read(const QString &key, QString *secret) override;
    Result write(const QString &key, const QString &secret) override;
    Result remove(const QString &key) override;

    // Jobs given up on at their time-out whose backend has not answered yet
    // (they live on until it does).
    static int jobsAwaitingLateAnswer();

private:
    QString m_service;
    int m_jobTimeoutMs;
    bool m_unavailable = false;
};
