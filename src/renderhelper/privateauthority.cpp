#include "renderhelper/privateauthority.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslError>

namespace {

// Whether the server's own certificate names the host among its subject
// alternative names, as the engine requires: Qt's check also takes the
// subject's common name, which the engine no longer does.
bool namesHost(const QSslCertificate &certificate, const QString &host)
{
    const auto names = certificate.subjectAlternativeNames();
    QHostAddress address;
    if (address.setAddress(host)) {
        for (const QString &name : names.values(QSsl::IpAddressEntry)) {
            if (QHostAddress(name) == address)
                return true;
        }
        return false;
    }
    for (const QString &name : names.values(QSsl::DnsEntry)) {
        if (name.compare(host, Qt::CaseInsensitive) == 0)
            return true;
        // One wildcard label, leftmost, for one label of the host.
        if (name.startsWith(QLatin1String("*.")) && host.contains(QLatin1Char('.'))
            && host.section(QLatin1Char('.'), 1).compare(name.mid(2), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

PrivateAuthority::PrivateAuthority(const QString &caFile)
{
    if (!caFile.isEmpty())
        m_authorities = QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
}

bool PrivateAuthority::vouchesFor(const QList<QSslCertificate> &chain, const QString &host) const
{
    if (m_authorities.isEmpty() || chain.isEmpty() || host.isEmpty() || !namesHost(chain.first(), host))
        return false;
    // QSslCertificate::verify checks against the default configuration's
    // authorities: in the helper (whose own connections are the proxy's
    // plain sockets) they are the user's alone while it verifies, never
    // the system's loaded on demand.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration only = before;
    only.setCaCertificates(m_authorities);
    QSslConfiguration::setDefaultConfiguration(only);
    const QList<QSslError> errors = QSslCertificate::verify(chain, host);
    QSslConfiguration::setDefaultConfiguration(before);
    return errors.isEmpty();
}
