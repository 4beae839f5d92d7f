#include "nginxserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const sockaddr_in address = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}
} // namespace

int freePortForNginx()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
        && getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

NginxServer::NginxServer(const QString &root, const QString &upstreamPrefix, int upstreamPort)
    : m_root(root)
    , m_upstreamPrefix(upstreamPrefix)
    , m_upstreamPort(upstreamPort)
{ }

NginxServer::~NginxServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

QString NginxServer::executable()
{
    QString path = QStandardPaths::findExecutable(QStringLiteral("nginx"));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("nginx"),
                                              {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

bool NginxServer::start(QString &error)
{
    const QString nginx = executable();
    if (nginx.isEmpty()) {
        error = QStringLiteral("nginx is not installed");
        return false;
    }
    m_port = freePortForNginx();
    m_upstreamingPort = freePortForNginx();
    while (m_upstreamingPort == m_port)
        m_upstreamingPort = freePortForNginx();
    const QString dir = m_dir.path();
    // Run as root, nginx hands its temporary folders to the user named
    // here; the default (nobody) has no id inside a user namespace, where
    // the real-site crawl runs. Not being root, nginx ignores the line.
    // Every temporary folder lives in the work folder: one left at its
    // default under /var/lib/nginx may belong to another nginx's user, and
    // taking it back is refused inside the namespace.
    const QString config =
        QStringLiteral("daemon off;\nmaster_process off;\nuser root root;\nworker_processes 1;\npid "
                       "%1/nginx.pid;\nerror_log %1/error.log;\n"
                       "events { worker_connections 256; }\n"
                       "http {\n"
                       // The request line as nginx logs it by default, then the connection's
                       // serial number and the gzip ratio ("-" when the answer went as it is).
                       "  log_format lumora '$remote_addr - - [$time_local] \"$request\" $status $body_bytes_sent "
                       "\"$http_referer\" "
                       "\"$http_user_agent\" connection=$connection gzip=$gzip_ratio';\n"
                       "  access_log %1/access.log lumora;\n"
                       // Pages and style sheets go compressed to a client that asks, as
                       // most real servers send them.
                       "  gzip on;\n  gzip_min_length 1;\n  gzip_types text/css;\n"
                       "  keepalive_requests 1000;\n"
                       "  client_body_temp_path %1/body;\n  proxy_temp_path %1/proxy;\n"
                       "  fastcgi_temp_path %1/fastcgi;\n  uwsgi_temp_path %1/uwsgi;\n  scgi_temp_path %1/scgi;\n"
                       "  types { text/html html; text/css css; image/jpeg jpg jpeg; image/png png; image/gif gif; }\n"
                       "  default_type application/octet-stream;\n"
                       "  server { listen 127.0.0.1:%2; root %3; autoindex on; }\n"
                       "  server { listen 127.0.0.1:%4; root %3;\n"
                       "    location %5 { proxy_pass http://127.0.0.1:%6; } }\n}\n")
            .arg(dir)
            .arg(m_port)
            .arg(m_root)
            .arg(m_upstreamingPort)
            .arg(m_upstreamPrefix)
            .arg(m_upstreamPort);
    QFile file(m_dir.filePath(QStringLiteral("nginx.conf")));
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0) {
        error = QStringLiteral("cannot write the nginx configuration");
        return false;
    }
    file.close();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(nginx,
                    {QStringLiteral("-e"), dir + QStringLiteral("/error.log"), QStringLiteral("-p"), dir,
                     QStringLiteral("-c"), file.fileName()});
    if (!m_process.waitForStarted(5000)) {
        error = QStringLiteral("nginx did not start");
        return false;
    }
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        if (accepts(m_port) && accepts(m_upstreamingPort))
            return true;
        if (m_process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    QFile log(m_dir.filePath(QStringLiteral("error.log")));
    log.open(QIODevice::ReadOnly);
    error = QStringLiteral("nginx did not come up: ") + QString::fromUtf8(m_process.readAll() + log.readAll());
    return false;
}
