#pragma once

#include "loopbackservers.h"
#include "support/gate.h"

#include <QByteArray>

#include <condition_variable>

#include <map>
#include <memory>
#include <mutex>
#include <string>

// A small web site served from memory on 127.0.0.1. Pages and pictures are
// added before start(); every request is counted per path.
class FixtureSite
{
public:
    FixtureSite();
    // Opens every gate: the server's threads must not stay held.
    ~FixtureSite();

    void page(const std::string &path, const std::string &html);
    // A picture of the given pixel size; its bytes are returned.
    QByteArray jpeg(const std::string &path, int width = 48, int height = 48);
    QByteArray png(const std::string &path, int width = 48, int height = 48);
    void file(const std::string &path, const std::string &type, const QByteArray &body);
    // A body of `bytes` bytes that starts with `head`, made as it is sent,
    // so the site can tell how much of it went out.
    void large(const std::string &path, const std::string &type, const std::string &head, qint64 bytes);
    // The bytes of the last answer to path handed to the connection, once
    // that answer has ended (-1 when it did not end within the bound).
    qint64 bytesSent(const std::string &path) const;
    // Answers the path with a permanent redirection to target.
    void redirect(const std::string &path, const std::string &target);
    // Answers to paths starting with prefix wait until release(prefix),
    // except the first `letThrough` of them. Set before start().
    void hold(const std::string &prefix, int letThrough = 0);
    void release(const std::string &prefix);
    // Requests to paths starting with prefix waiting now.
    int held(const std::string &prefix) const;

    void start();
    QByteArray url(const std::string &path) const { return m_server.url(path); }
    std::string base() const { return url("/").toStdString(); }
    int hits(const std::string &path) const;
    // The Authorization header of the last request to path; empty without one.
    std::string authorization(const std::string &path) const;

private:
    struct Entry
    {
        std::string type;
        std::string body;
        std::string redirect;
        qint64 largeBytes = 0; // made as it is sent, after body
    };
    struct Sending
    {
        qint64 bytes = 0;
        bool ended = false;
    };
    std::map<std::string, Sending> m_sent;
    mutable std::condition_variable m_sendingEnded;
    void sendLarge(const std::string &path, const Entry &entry, httplib::Response &response);

    std::map<std::string, Entry> m_entries;
    std::map<std::string, std::unique_ptr<Gate>> m_gates;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_hits;
    std::map<std::string, std::string> m_authorizations;
    // Last, so it is stopped first: its handler threads use the maps above.
    LoopbackHttpServer m_server;
};
