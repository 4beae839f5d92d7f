#include "loopbackservers.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

// A connect succeeds only once a listener is up, so polling this tells when a started process is
// ready. A fresh socket is used and closed on each try.
bool canConnect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// A socket listening on a free port of 127.0.0.1; port gets its number.
int listenOnLoopback(int typeFlags, int backlog, int &port)
{
    // The zeroed address has port 0, so the kernel picks the port and getsockname reads it back.
    // The socket stays open, so no one can take that port in the meantime.
    const int listener = ::socket(AF_INET, SOCK_STREAM | typeFlags, 0);
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    port = ntohs(address.sin_port);
    ::listen(listener, backlog);
    return listener;
}
} // namespace

// Binds to port 0, reads the chosen number and closes the socket. The port is free at return but
// not held, so a process started later can bind it itself.
int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

LoopbackHttpServer::LoopbackHttpServer()
{
    // Runs on the server thread after each answer. It copies the request, appends it under the
    // mutex and wakes any seenAtLeast waiter. remotePort differs per client connection, so tests
    // can count connections.
    m_server.set_logger([this](const httplib::Request &request, const httplib::Response &) {
        Seen seen;
        seen.path = request.path;
        seen.version = request.version;
        seen.remotePort = request.remote_port;
        for (const auto &[name, value] : request.headers)
            seen.headers[name] = value;
        std::lock_guard lock(m_mutex);
        m_seen.push_back(std::move(seen));
        m_logged.notify_all();
    });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // listen_after_bind returns only after stop(), so stop must come before join; start() waits
    // for is_running so this stop is not lost.
    m_server.stop();
    if (m_thread.joinable())
        m_thread.join();
}

void LoopbackHttpServer::start()
{
    // Binding on the calling thread means port() and url() are valid as soon as start returns.
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    // The socket already listens, so requests wait in its backlog; this only
    // makes sure the accept loop runs before anyone can stop it (a stop that
    // came first would leave the loop running and the destructor waiting).
    // cpp-httplib tells of no event for it, so look now and then.
    for (int i = 0; i < 2000 && !m_server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

QByteArray LoopbackHttpServer::url(const std::string &path) const
{
    return QByteArray("http://127.0.0.1:") + QByteArray::number(m_port) + QByteArray::fromStdString(path);
}

std::vector<LoopbackHttpServer::Seen> LoopbackHttpServer::seen() const
{
    std::lock_guard lock(m_mutex);
    return m_seen;
}

std::vector<LoopbackHttpServer::Seen> LoopbackHttpServer::seenAtLeast(std::size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // The predicate guards against spurious wakeups. On timeout this returns whatever was logged,
    // which may be fewer than count, so callers check the size.
    m_logged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_seen.size() >= count; });
    return m_seen;
}

RawResponseServer::RawResponseServer(std::string response, Ending ending)
    : m_response(std::move(response))
    , m_ending(ending)
{
    m_listener = listenOnLoopback(0, 16, m_port);
    m_thread = std::thread([this] { run(); });
}

RawResponseServer::~RawResponseServer()
{
    // run sees the atomic flag between its 50 ms polls, but a connection whose head is still being
    // read can hold it up to 5 s. The listener is closed only after join, so run never polls a
    // closed descriptor.
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
}

QByteArray RawResponseServer::url(const std::string &path) const
{
    return QByteArray("http://127.0.0.1:") + QByteArray::number(m_port) + QByteArray::fromStdString(path);
}

void RawResponseServer::run()
{
    // These connections stay open until run ends, so the client sees neither data nor a close.
    std::vector<int> silent;
    while (!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The timeout lets m_stop be checked even when no client connects.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        // Counted at accept, so a client that sends nothing still counts.
        ++m_connections;
        // Read the request head (bounded in time), then answer.
        std::string head;
        char buffer[4096];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Reading stops at the blank line ending the head, at end of stream or error, or after 5
        // s. The reply goes out in every case, and any request body is left unread.
        while (head.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{connection, POLLIN, 0};
            if (::poll(&readable, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            head.append(buffer, size_t(n));
        }
        // An empty response sends nothing; with StaySilent, the client's connection is accepted
        // and never answered.
        if (!m_response.empty())
            ::send(connection, m_response.data(), m_response.size(), MSG_NOSIGNAL);
        if (m_ending == Ending::StaySilent) {
            silent.push_back(connection);
        } else {
            // SO_LINGER on with a zero timeout makes close send a reset instead of an orderly end.
            if (m_ending == Ending::Reset) {
                // A reset, not an orderly close: the connection breaks.
                linger hard{1, 0};
                ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            }
            ::close(connection);
        }
    }
    for (const int connection : silent)
        ::close(connection);
}

TricklingServer::TricklingServer(std::string head)
    : m_head(std::move(head))
{
    // Non-blocking, so accept4 in answering returns at once when no client waits yet.
    m_listener = listenOnLoopback(SOCK_NONBLOCK, 4, m_port);
}

TricklingServer::~TricklingServer()
{
    if (m_connection >= 0)
        ::close(m_connection);
    ::close(m_listener);
}

QByteArray TricklingServer::url(const std::string &path) const
{
    return QByteArray("http://127.0.0.1:") + QByteArray::number(m_port) + QByteArray::fromStdString(path);
}

bool TricklingServer::answering()
{
    // Once true it stays true. Each earlier call does at most one accept and one recv, so a wait
    // loop can call it repeatedly.
    if (m_answering)
        return true;
    if (m_connection < 0) {
        // The accepted socket is non-blocking too: recv returns -1 when nothing has arrived, and
        // then nothing is appended.
        m_connection = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK);
        if (m_connection < 0)
            return false;
    }
    char buffer[4096];
    const ssize_t n = ::recv(m_connection, buffer, sizeof buffer, 0);
    if (n > 0)
        m_request.append(buffer, size_t(n));
    // Request bytes collect in m_request across calls; the head goes out only once the blank line
    // has arrived.
    if (m_request.find("\r\n\r\n") == std::string::npos)
        return false;
    send(m_head);
    m_answering = true;
    return true;
}

void TricklingServer::send(const std::string &bytes)
{
    // The pieces are small and the client reads them: a full socket buffer
    // only means a moment's wait, bounded by the poll below.
    std::size_t sent = 0;
    // At most 500 tries, each waiting at most 10 ms, so a stalled reader costs about 5 s. A
    // partial send resumes from its offset, and any error other than would-block ends the call.
    for (int tries = 0; sent < bytes.size() && tries < 500; ++tries) {
        const ssize_t n = ::send(m_connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return;
        pollfd writable{m_connection, POLLOUT, 0};
        ::poll(&writable, 1, 10);
    }
}

QByteArray unresolvableAddress(const std::string &path)
{
    return QByteArray("http://") + QByteArray(70, 'n') + ".invalid" + QByteArray::fromStdString(path);
}

TinyproxyFixture::TinyproxyFixture(const QString &folder, const std::string &user, const std::string &password)
{
    // tinyproxy binds this port itself, as written in the config below.
    m_port = freeLoopbackPort();
    const QString configPath = QDir(folder).filePath(QStringLiteral("tinyproxy.conf"));
    QFile config(configPath);
    // m_pid stays -1 here, so available() is false.
    if (!config.open(QIODevice::WriteOnly)) {
        m_error = "cannot write " + configPath.toStdString();
        return;
    }
    const std::string text = "Port " + std::to_string(m_port)
        + "\n"
          "Listen 127.0.0.1\n"
          "Timeout 30\n"
          "MaxClients 20\n"
          "Allow 127.0.0.1\n"
          "LogLevel Critical\n"
          "DisableViaHeader No\n"
          "BasicAuth "
        + user + " " + password + "\n";
    config.write(text.data(), qint64(text.size()));
    config.close();

    // Converted before fork, so the child only calls execlp and _exit.
    const QByteArray configBytes = configPath.toLocal8Bit();
    m_pid = ::fork();
    // -d keeps the proxy in the foreground, so this pid is the proxy's own for waitpid and kill.
    // Exit code 127 after a failed exec is read below as not installed.
    if (m_pid == 0) {
        ::execlp("tinyproxy", "tinyproxy", "-d", "-c", configBytes.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    // Until it listens or ends. A process tells of neither, so look now and
    // then; the bound is far above what a loaded machine needs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // A failed fork leaves -1, which skips the loop and gives the "could not be forked" error.
    while (m_pid > 0 && std::chrono::steady_clock::now() < deadline) {
        if (canConnect(m_port)) {
            m_ready = true;
            return;
        }
        int status = 0;
        // WNOHANG returns 0 while the child runs. Setting m_pid to -1 after reaping keeps the
        // destructor from signalling a pid that is already gone.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_error = WIFEXITED(status) && WEXITSTATUS(status) == 127
                ? "tinyproxy is not installed"
                : "tinyproxy ended while starting (status " + std::to_string(status) + ")";
            return;
        }
        ::usleep(20000);
    }
    m_error = m_pid > 0 ? "tinyproxy did not listen within 15 s" : "tinyproxy could not be forked";
}

TinyproxyFixture::~TinyproxyFixture()
{
    // SIGTERM, then a blocking waitpid reaps the child.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}
