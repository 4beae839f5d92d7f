#pragma once

#include "loopbackservers.h"

#include <QByteArray>

#include <chrono>
#include <map>
#include <mutex>
#include <string>

// A small web site served from memory on 127.0.0.1. Pages and pictures are
// added before start(); every request is counted per path.
class FixtureSite
{
public:
    FixtureSite();

    void page(const std::string &path, const std::string &html);
    // A picture of the given pixel size; its bytes are returned.
    QByteArray jpeg(const std::string &path, int width = 48, int height = 48);
    QByteArray png(const std::string &path, int width = 48, int height = 48);
    void file(const std::string &path, const std::string &type, const QByteArray &body);
    // Answers to paths starting with prefix wait this long first.
    void delay(const std::string &prefix, std::chrono::milliseconds wait);

    void start();
    QByteArray url(const std::string &path) const { return m_server.url(path); }
    std::string base() const { return url("/").toStdString(); }
    int hits(const std::string &path) const;

private:
    struct Entry
    {
        std::string type;
        std::string body;
    };
    std::map<std::string, Entry> m_entries;
    std::map<std::string, std::chrono::milliseconds> m_delays;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_hits;
    // Last, so it is stopped first: its handler threads use the maps above.
    LoopbackHttpServer m_server;
};
