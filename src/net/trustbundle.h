#pragma once

#include <QByteArray>

#include <memory>

class QTemporaryFile;

// The certificate authorities a run trusts, as one PEM file for libcurl.
// libcurl keeps the store it builds from a single file for every later
// connection, but reads a directory of certificates again at each TLS
// connection, decoding every certificate anew: that cost more than the
// transfers themselves. So the system's bundle alone, or the system's
// bundle joined to the user's own authorities in a private temporary file,
// is the one source, read once per run.
class TrustBundle
{
public:
    // extraAuthorities: a PEM file trusted besides the system's (empty:
    // none). systemBundle: the system's bundle (empty: libcurl's own).
    explicit TrustBundle(const QByteArray &extraAuthorities, const QByteArray &systemBundle = {});
    ~TrustBundle();
    TrustBundle(const TrustBundle &) = delete;
    TrustBundle &operator=(const TrustBundle &) = delete;

    // The file to give libcurl as its only source of authorities; empty when
    // there is none to give (libcurl's defaults stay).
    QByteArray file() const { return m_file; }
    QByteArray extraAuthorities() const { return m_extra; }

    // The bundle libcurl was built to read, if there is one.
    static QByteArray libcurlBundle();

private:
    QByteArray m_extra;
    QByteArray m_file;
    std::unique_ptr<QTemporaryFile> m_joined;
};
