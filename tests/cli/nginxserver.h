#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// nginx from the system serving a folder on 127.0.0.1, in one process of
// its own (no daemon, no privilege drop), with a configuration written
// here: a plain server, and a slow one (a small send buffer and a rate
// limit) for runs that must still be going when they are interrupted.
class NginxServer
{
public:
    NginxServer(const QString &root, int slowRateKb);
    ~NginxServer();

    // False when nginx is missing or did not come up in time.
    bool start(QString &error);
    int port() const { return m_port; }
    int slowPort() const { return m_slowPort; }
    QString accessLog() const { return m_dir.filePath(QStringLiteral("access.log")); }

    static QString executable();

private:
    QString m_root;
    int m_slowRateKb;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    int m_slowPort = 0;
};

// A port of 127.0.0.1 that nothing listened on a moment ago.
int FreeLoopbackPort();
