#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// nginx from the system serving a folder on 127.0.0.1, in one process of
// its own (no daemon, no privilege drop), with a configuration written
// here: a plain server (a folder without an index.html is listed, as
// autoindex lists it), and a second one that serves the same folder but
// passes the paths under one prefix to an upstream server on
// 127.0.0.1:upstreamPort (which the test can make hold them), for runs that
// must still be going when they are interrupted.
class NginxServer
{
public:
    NginxServer(const QString &root, const QString &upstreamPrefix, int upstreamPort);
    ~NginxServer();

    // False when nginx is missing or did not come up in time.
    bool start(QString &error);
    int port() const { return m_port; }
    int upstreamingPort() const { return m_upstreamingPort; }
    QString accessLog() const { return m_dir.filePath(QStringLiteral("access.log")); }

    static QString executable();

private:
    QString m_root;
    QString m_upstreamPrefix;
    int m_upstreamPort;
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    int m_upstreamingPort = 0;
};

// A port of 127.0.0.1 that nothing listened on a moment ago.
int freePortForNginx();
