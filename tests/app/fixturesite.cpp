/*
 * Serves an in-memory table of paths to canned answers over a loopback HTTP server for tests. The
 * constructor installs one GET handler that, under m_mutex, counts the hit, records the
 * Authorization header, picks the matching gate and copies the entry. Outside the lock it then
 * waits at that gate and answers with 404, a 301 redirection, a generated large body or the stored
 * body. The setters fill m_entries and m_gates under the same mutex, and large answers report
 * their progress into m_sent, which bytesSent waits on through m_sendingEnded.
 */
#include "fixturesite.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {
// Draws a width by height gradient whose colours shift with seed, so pictures added in turn differ
// in bytes, and returns it encoded in format; seed 1 draws pixel (0,0) as rgb(37, 11, 1).
QByteArray encoded(int width, int height, const char *format, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 5 + seed * 37) % 256, (y * 3 + seed * 11) % 256, (x * y + seed) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
} // namespace

FixtureSite::FixtureSite()
{
    // The pattern matches every path starting with a slash, so this one handler answers all
    // requests, known or not.
    m_server.server().Get(R"(/.*)", [this](const httplib::Request &request, httplib::Response &response) {
        Gate *gate = nullptr;
        Entry entry;
        bool found = false;
        {
            std::lock_guard lock(m_mutex);
            ++m_hits[request.path];
            m_authorizations[request.path] = request.get_header_value("Authorization");
            // All matching prefixes are prefixes of the same path, and std::map orders a prefix
            // before its extensions, so the last one found is the longest match.
            for (const auto &[prefix, prefixGate] : m_gates)
                if (request.path.rfind(prefix, 0) == 0)
                    gate = prefixGate.get();
            const auto it = m_entries.find(request.path);
            if (it != m_entries.end()) {
                // Copied so the answer is built after the lock is released, even if a setter
                // replaces the entry meanwhile.
                entry = it->second;
                found = true;
            }
        }
        // Waits outside the lock, so a held request does not block other requests or the test's
        // queries.
        if (gate)
            gate->pass();
        if (!found) {
            response.status = 404;
            response.set_content("<html><body>not here</body></html>", "text/html");
            return;
        }
        // A redirection is checked before the large case, so an entry set by redirect() never
        // sends a body.
        if (!entry.redirect.empty()) {
            response.set_redirect(entry.redirect, 301);
            return;
        }
        if (entry.largeBytes > 0) {
            sendLarge(request.path, entry, response);
            return;
        }
        response.set_content(entry.body, entry.type);
    });
}

FixtureSite::~FixtureSite()
{
    // Held handler threads would otherwise block m_server's shutdown, which runs after this body.
    for (const auto &[prefix, gate] : m_gates)
        gate->open();
}

void FixtureSite::page(const std::string &path, const std::string &html)
{
    file(path, "text/html", QByteArray::fromStdString(html));
}

QByteArray FixtureSite::jpeg(const std::string &path, int width, int height)
{
    // The seed is the number of entries so far, so two pictures of the same size added one after
    // another still differ.
    const QByteArray bytes = encoded(width, height, "JPG", int(m_entries.size()));
    file(path, "image/jpeg", bytes);
    return bytes;
}

QByteArray FixtureSite::png(const std::string &path, int width, int height)
{
    const QByteArray bytes = encoded(width, height, "PNG", int(m_entries.size()));
    file(path, "image/png", bytes);
    return bytes;
}

void FixtureSite::redirect(const std::string &path, const std::string &target)
{
    std::lock_guard lock(m_mutex);
    // Only the redirect field is set, and the handler answers it before looking at type or body.
    m_entries[path] = Entry{{}, {}, target};
}

void FixtureSite::file(const std::string &path, const std::string &type, const QByteArray &body)
{
    std::lock_guard lock(m_mutex);
    m_entries[path] = Entry{type, body.toStdString(), {}};
}

void FixtureSite::large(const std::string &path, const std::string &type, const std::string &head, qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    // head goes into the body field, and a nonzero largeBytes makes the handler generate the
    // answer instead of sending body.
    m_entries[path] = Entry{type, head, {}, bytes};
}

void FixtureSite::sendLarge(const std::string &path, const Entry &entry, httplib::Response &response)
{
    {
        std::lock_guard lock(m_mutex);
        // Resets this path's record, so bytesSent reports only the latest answer and waits for
        // that answer to end.
        m_sent[path] = Sending{};
    }
    const qint64 total = entry.largeBytes;
    const std::string head = entry.body;
    response.set_content_provider(
        std::size_t(total), entry.type,
        [this, path, total, head](std::size_t offset, std::size_t length, httplib::DataSink &sink) {
            // Each call yields at most 64 KiB, with head copied in and zeros after it; with head
            // "AB" and total 100000, the first chunk is 65536 bytes and the second is cut to
            // 34464.
            std::string chunk(std::min<std::size_t>(length, 64 * 1024), '\0');
            for (std::size_t i = 0; i < chunk.size() && offset + i < head.size(); ++i)
                chunk[i] = head[offset + i];
            // Trims the last chunk to the bytes left, total minus offset.
            chunk.resize(std::min<std::size_t>(chunk.size(), std::size_t(total) - offset));
            // A refused write ends the sending before this chunk is counted, so bytes holds only
            // what was accepted.
            if (!sink.write(chunk.data(), chunk.size()))
                return false;
            std::lock_guard lock(m_mutex);
            m_sent[path].bytes += qint64(chunk.size());
            return true;
        },
        [this, path](bool) {
            std::lock_guard lock(m_mutex);
            m_sent[path].ended = true;
            m_sendingEnded.notify_all();
        });
}

qint64 FixtureSite::bytesSent(const std::string &path) const
{
    std::unique_lock lock(m_mutex);
    // The predicate returns at once if the answer has already ended and guards against spurious
    // wakeups; otherwise the wait is bounded at 30 seconds.
    const bool ended = m_sendingEnded.wait_for(lock, std::chrono::seconds(30), [&] {
        const auto it = m_sent.find(path);
        return it != m_sent.end() && it->second.ended;
    });
    // A timeout gives -1; otherwise the entry exists, because the predicate found it.
    return ended ? m_sent.at(path).bytes : -1;
}

void FixtureSite::hold(const std::string &prefix, int letThrough)
{
    std::lock_guard lock(m_mutex);
    // Replacing the gate for a prefix destroys the old one, so set gates before start as the
    // header asks.
    m_gates[prefix] = std::make_unique<Gate>(letThrough);
}

void FixtureSite::release(const std::string &prefix)
{
    // Reads m_gates without the lock and throws std::out_of_range for a prefix that was never
    // held.
    m_gates.at(prefix)->open();
}

int FixtureSite::held(const std::string &prefix) const
{
    return m_gates.at(prefix)->held();
}

void FixtureSite::start()
{
    m_server.start();
}

std::string FixtureSite::authorization(const std::string &path) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_authorizations.find(path);
    // A path never requested gives an empty string, the same as a request without the header.
    return it == m_authorizations.end() ? std::string() : it->second;
}

int FixtureSite::hits(const std::string &path) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_hits.find(path);
    return it == m_hits.end() ? 0 : it->second;
}
