#include "net/trustbundle.h"

#include <curl/curl.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

TrustBundle::TrustBundle(const QByteArray &extraAuthorities, const QByteArray &systemBundle)
    : m_extra(extraAuthorities)
{
    const QByteArray system = systemBundle.isEmpty() ? libcurlBundle() : systemBundle;
    QFile systemFile(QString::fromLocal8Bit(system));
    if (m_extra.isEmpty()) {
        m_file = !system.isEmpty() && systemFile.exists() ? system : QByteArray();
        return;
    }
    QFile extraFile(QString::fromLocal8Bit(m_extra));
    if (system.isEmpty() || !systemFile.open(QIODevice::ReadOnly) || !extraFile.open(QIODevice::ReadOnly)) {
        // Nothing to join, or nothing readable: the user's file as given,
        // so that libcurl says what is wrong with it.
        m_file = m_extra;
        return;
    }
    // Readable by the user only (QTemporaryFile's own mode), removed with us.
    auto joined = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/lumora-ca-XXXXXX.pem"));
    QByteArray text = systemFile.readAll();
    if (!text.endsWith('\n'))
        text += '\n';
    text += extraFile.readAll();
    if (!joined->open() || joined->write(text) != text.size() || !joined->flush()) {
        m_file = m_extra;
        return;
    }
    m_file = QFile::encodeName(joined->fileName());
    m_joined = std::move(joined);
}

TrustBundle::~TrustBundle() = default;

QByteArray TrustBundle::libcurlBundle()
{
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    return info && info->cainfo ? QByteArray(info->cainfo) : QByteArray();
}
