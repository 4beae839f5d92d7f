#pragma once

#include <QByteArray>
#include <QString>

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An HTTP server on 127.0.0.1 in a thread of the test process.
class LoopbackHttpServer
{
public:
    struct Seen
    {
        std::string path;
        std::string version;
        std::map<std::string, std::string> headers;
        int remotePort = 0; // one per connection the client opened
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    httplib::Server &server() { return m_server; }
    // Starts listening; the routes must be set before.
    void start();
    int port() const { return m_port; }
    QByteArray url(const std::string &path) const;
    std::vector<Seen> seen() const;
    // The requests seen once at least `count` have been logged (the server
    // logs a request just after answering it), or after a deadline.
    std::vector<Seen> seenAtLeast(std::size_t count, int timeoutMs = 10000) const;

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_logged;
    std::vector<Seen> m_seen;
};

// A TCP server that answers every connection with a canned byte string:
// for responses a well-behaved server would not send (no length, a cut
// body, silence).
class RawResponseServer
{
public:
    enum class Ending
    {
        Close,
        Reset,
        StaySilent
    };

    RawResponseServer(std::string response, Ending ending = Ending::Close);
    ~RawResponseServer();
    int port() const { return m_port; }
    QByteArray url(const std::string &path) const;
    int connections() const { return m_connections.load(); }

private:
    void run();

    std::string m_response;
    Ending m_ending;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// A server whose one answer goes out a piece at a time, when the test says:
// a response that never ends unless the test ends it. Nothing runs on its
// own, so the test decides what the client has seen at every step.
class TricklingServer
{
public:
    explicit TricklingServer(std::string head);
    ~TricklingServer();
    int port() const { return m_port; }
    QByteArray url(const std::string &path) const;
    // Takes the client's connection and reads its request without waiting;
    // true once the request was read and the head sent (for waitFor).
    bool answering();
    // Sends more of the body on the taken connection.
    void send(const std::string &bytes);

private:
    std::string m_head;
    std::string m_request;
    int m_listener = -1;
    int m_connection = -1;
    int m_port = 0;
    bool m_answering = false;
};

// An address whose host name fails to resolve without a query leaving the
// machine: a label of more than 63 characters cannot be put in one.
QByteArray unresolvableAddress(const std::string &path);

// tinyproxy on a free loopback port with its own configuration and Basic
// authentication. available() is false when it could not be started, and
// error() says why.
class TinyproxyFixture
{
public:
    TinyproxyFixture(const QString &folder, const std::string &user, const std::string &password);
    ~TinyproxyFixture();
    bool available() const { return m_pid > 0 && m_ready; }
    int port() const { return m_port; }
    std::string error() const { return m_error; }

private:
    int m_pid = -1;
    int m_port = 0;
    bool m_ready = false;
    std::string m_error;
};

int freeLoopbackPort();
