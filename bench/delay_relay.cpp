// A TCP relay that holds every byte for a fixed time in each direction, so
// that a server on loopback answers as one some distance away would: with
// a delay of 20 ms each way, a round trip takes 40 ms, handshakes included.
// Bandwidth is not limited.
//
//   delay_relay LISTEN_PORT TARGET_PORT DELAY_MS SECONDS
//
// Listens on 127.0.0.1:LISTEN_PORT, relays to 127.0.0.1:TARGET_PORT, and
// exits after SECONDS (a bound for the benchmark that starts it).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// One direction of one connection: a reader that stamps what it reads and
// a writer that sends it once its time has come.
struct Pipe
{
    struct Piece
    {
        Clock::time_point due;
        std::string bytes; // empty: the reading side closed
    };
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Piece> pieces;
};

void readInto(int from, Pipe &pipe, std::chrono::milliseconds delay)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = read(from, buffer, sizeof buffer);
        std::lock_guard<std::mutex> hold(pipe.lock);
        pipe.pieces.push_back({Clock::now() + delay, n > 0 ? std::string(buffer, size_t(n)) : std::string()});
        pipe.changed.notify_one();
        if (n <= 0)
            return;
    }
}

void writeFrom(Pipe &pipe, int to)
{
    for (;;) {
        Pipe::Piece piece;
        {
            std::unique_lock<std::mutex> hold(pipe.lock);
            pipe.changed.wait(hold, [&] { return !pipe.pieces.empty(); });
            piece = std::move(pipe.pieces.front());
            pipe.pieces.pop_front();
        }
        std::this_thread::sleep_until(piece.due);
        if (piece.bytes.empty()) {
            shutdown(to, SHUT_WR);
            return;
        }
        size_t sent = 0;
        while (sent < piece.bytes.size()) {
            const ssize_t n = write(to, piece.bytes.data() + sent, piece.bytes.size() - sent);
            if (n <= 0) {
                shutdown(to, SHUT_RDWR);
                return;
            }
            sent += size_t(n);
        }
    }
}

void relay(int client, int targetPort, std::chrono::milliseconds delay)
{
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(targetPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(server);
        close(client);
        return;
    }
    const int one = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The first connect's own round trip, as it would take.
    std::this_thread::sleep_for(2 * delay);
    Pipe up, down;
    std::thread upReader(readInto, client, std::ref(up), delay);
    std::thread upWriter(writeFrom, std::ref(up), server);
    std::thread downReader(readInto, server, std::ref(down), delay);
    std::thread downWriter(writeFrom, std::ref(down), client);
    upWriter.join();
    downWriter.join();
    shutdown(client, SHUT_RDWR);
    shutdown(server, SHUT_RDWR);
    upReader.join();
    downReader.join();
    close(client);
    close(server);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: delay_relay LISTEN_PORT TARGET_PORT DELAY_MS SECONDS\n");
        return 2;
    }
    const int listenPort = std::atoi(argv[1]);
    const int targetPort = std::atoi(argv[2]);
    const std::chrono::milliseconds delay(std::atoi(argv[3]));
    const int seconds = std::atoi(argv[4]);

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(listenPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(listener, 128) != 0) {
        std::perror("delay_relay");
        return 1;
    }
    std::thread([seconds] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        std::_Exit(0);
    }).detach();
    for (;;) {
        const int client = accept(listener, nullptr, nullptr);
        if (client >= 0)
            std::thread(relay, client, targetPort, delay).detach();
    }
}
