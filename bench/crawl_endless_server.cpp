// A hostile web server for the crawl benchmark: its pages are huge or never
// end, so a crawl of it shows how much memory a crawl holds when the pages
// do not stop. Listens on 127.0.0.1 only and ends itself after LIFETIME
// seconds (or on SIGTERM/SIGINT), printing what it sent.
//
//   /  /index.html     start page: links to 4 huge and 4 endless pages
//   /huge/N.html       declares HUGE_MB megabytes and sends them
//   /endless/N.html    HTTP/1.0 without a length, sent until the client leaves
//   /pic/N.gif         a 1x1 GIF
//
// Huge and endless pages are blocks of about 1 KB, each with a link to a new
// huge page, a picture and filler text; every 16th block links to a new
// endless page too.
//
// Usage: crawl_endless_server PORT LIFETIME_SECONDS [HUGE_MB]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int MaxConnections = 64;

std::atomic<bool> g_stop{false};
std::atomic<int> g_open{0};
std::atomic<long long> g_bytes{0};
std::atomic<long long> g_counter{0}; // makes every link of every page new
std::atomic<long> g_starts{0}, g_huge{0}, g_endless{0}, g_pictures{0}, g_other{0};
long long g_hugeBytes = 64LL << 20;

// 1x1 GIF89a, one colour.
const unsigned char Gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00,
                             0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00,
                             0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};

void onSignal(int)
{
    g_stop = true;
}

bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        g_bytes += n;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// About 64 KB of page: blocks of about 1 KB.
std::string pageBlocks()
{
    static const std::string filler(880, 'x');
    std::string out;
    out.reserve(70 * 1024);
    while (out.size() < 64 * 1024) {
        const long long n = g_counter++;
        out += "<p><a href=\"/huge/" + std::to_string(n) + ".html\">more</a> <img src=\"/pic/" + std::to_string(n)
            + ".gif\"> ";
        if (n % 16 == 0)
            out += "<a href=\"/endless/" + std::to_string(n) + ".html\">on</a> ";
        out += filler;
        out += "</p>\n";
    }
    return out;
}

void serve(int fd)
{
    char request[8192];
    size_t got = 0;
    // Read the request head (bounded), then answer and close.
    while (got < sizeof request - 1 && !g_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0)
            break;
        const ssize_t n = ::recv(fd, request + got, sizeof request - 1 - got, 0);
        if (n <= 0)
            break;
        got += size_t(n);
        request[got] = 0;
        if (std::strstr(request, "\r\n\r\n"))
            break;
    }
    request[got] = 0;
    char path[1024] = "";
    std::sscanf(request, "GET %1023s", path);
    const std::string p(path);
    if (p == "/" || p == "/index.html") {
        ++g_starts;
        std::string body = "<html><head><title>Endless</title></head><body>\n";
        for (int i = 0; i < 4; ++i)
            body += "<a href=\"/huge/s" + std::to_string(i) + ".html\">huge</a>\n<a href=\"/endless/s"
                + std::to_string(i) + ".html\">endless</a>\n";
        body += "</body></html>\n";
        const std::string head =
            "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
        sendAll(fd, head.data(), head.size()) && sendAll(fd, body.data(), body.size());
    } else if (p.rfind("/pic/", 0) == 0) {
        ++g_pictures;
        const std::string head =
            "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\nContent-Length: " + std::to_string(sizeof Gif) + "\r\n\r\n";
        sendAll(fd, head.data(), head.size()) && sendAll(fd, reinterpret_cast<const char *>(Gif), sizeof Gif);
    } else if (p.rfind("/huge/", 0) == 0 || p.rfind("/endless/", 0) == 0) {
        const bool endless = p.rfind("/endless/", 0) == 0;
        ++(endless ? g_endless : g_huge);
        std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n";
        if (!endless)
            head += "Content-Length: " + std::to_string(g_hugeBytes) + "\r\n";
        head += "\r\n<html><head><title>Big</title></head><body>\n";
        long long left = endless ? -1 : g_hugeBytes - (long long)(head.size() - head.find("\r\n\r\n") - 4);
        bool ok = sendAll(fd, head.data(), head.size());
        while (ok && !g_stop && left != 0) {
            const std::string block = pageBlocks();
            const size_t n = left < 0 ? block.size() : size_t(std::min<long long>(left, (long long)block.size()));
            ok = sendAll(fd, block.data(), n);
            if (left > 0)
                left -= (long long)n;
        }
    } else {
        ++g_other;
        static const char head[] = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
        sendAll(fd, head, sizeof head - 1);
    }
    ::close(fd);
    --g_open;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("Usage: crawl_endless_server PORT LIFETIME_SECONDS [HUGE_MB]\n", stderr);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int lifetime = std::max(1, std::atoi(argv[2]));
    if (argc > 3)
        g_hugeBytes = std::max(1LL, std::atoll(argv[3])) << 20;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(listener, 64) != 0) {
        std::perror("crawl_endless_server");
        return 1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime);
    while (!g_stop && std::chrono::steady_clock::now() < deadline) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0)
            continue;
        if (g_open >= MaxConnections) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++g_open;
        std::thread(serve, fd).detach();
    }
    g_stop = true;
    std::printf("endless server: start %ld huge %ld endless %ld pictures %ld other %ld bytes %lld\n", g_starts.load(),
                g_huge.load(), g_endless.load(), g_pictures.load(), g_other.load(), g_bytes.load());
    std::fflush(stdout);
    ::_exit(0);
}
