#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary home for one test: XDG_DATA_HOME, XDG_CONFIG_HOME and
// XDG_CACHE_HOME point into it while it lives, and so does the desktop's
// Pictures folder (user-dirs.dirs in the config home); it is removed with
// everything in it after.
class Sandbox
{
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox &) = delete;
    Sandbox &operator=(const Sandbox &) = delete;

    QString path() const { return m_dir.path(); }
    QString dataHome() const { return m_dir.path() + QStringLiteral("/data"); }
    QString configHome() const { return m_dir.path() + QStringLiteral("/config"); }
    QString cacheHome() const { return m_dir.path() + QStringLiteral("/cache"); }
    QString picturesHome() const { return m_dir.path() + QStringLiteral("/Pictures"); }
    // Writes a file below the sandbox, creating its folders.
    QString writeFile(const QString &relativePath, const QByteArray &content) const;
    QByteArray readFile(const QString &relativePath) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldData;
    QByteArray m_oldConfig;
    QByteArray m_oldCache;
};
