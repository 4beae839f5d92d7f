#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// The certificate authorities of the user's own (a PEM file: --ca-certificate,
// Options > Connection) that the engine trusts besides its own. The engine
// checks a server's certificate itself, end to end through the helper's
// proxy, against the system's authorities; a certificate it finds signed by
// an unknown issuer is accepted only when its whole chain verifies against
// these authorities alone, unexpired, and names the host it was presented
// for among its subject alternative names.
// Nothing else the engine refuses is ever accepted.
class PrivateAuthority
{
public:
    // An unreadable or empty file trusts nothing.
    explicit PrivateAuthority(const QString &caFile);

    bool isEmpty() const { return m_authorities.isEmpty(); }
    // chain: the server's certificates as the engine received them, its
    // own first.
    bool vouchesFor(const QList<QSslCertificate> &chain, const QString &host) const;

private:
    QList<QSslCertificate> m_authorities;
};
