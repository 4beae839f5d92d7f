/*
 * Points the XDG data, config and cache homes at folders inside a temporary directory for as long
 * as the sandbox lives, and puts the old values back afterwards. writeFile and readFile take paths
 * relative to that directory.
 */
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The old values are read here, before the constructor body changes the variables, so the
// destructor can restore them.
Sandbox::Sandbox()
    : m_oldData(qgetenv("XDG_DATA_HOME"))
    , m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
    , m_oldCache(qgetenv("XDG_CACHE_HOME"))
{
    QDir().mkpath(dataHome());
    QDir().mkpath(configHome());
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
    // Thumbnails a test makes stay out of the user's cache.
    qputenv("XDG_CACHE_HOME", cacheHome().toUtf8());
    // Pictures a test saves into the desktop's Pictures folder stay out of
    // the user's.
    writeFile(QStringLiteral("config/user-dirs.dirs"), "XDG_PICTURES_DIR=\"" + picturesHome().toUtf8() + "\"\n");
}

Sandbox::~Sandbox()
{
    qputenv("XDG_DATA_HOME", m_oldData);
    qputenv("XDG_CONFIG_HOME", m_oldConfig);
    qputenv("XDG_CACHE_HOME", m_oldCache);
}

// The full path is returned even when the file could not be opened. In that case nothing is
// written.
QString Sandbox::writeFile(const QString &relativePath, const QByteArray &content) const
{
    const QString full = path() + u'/' + relativePath;
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return full;
}

QByteArray Sandbox::readFile(const QString &relativePath) const
{
    QFile file(path() + u'/' + relativePath);
    // A missing or unreadable file gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
