#include "fixturesite.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {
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
    m_server.server().Get(R"(/.*)", [this](const httplib::Request &request, httplib::Response &response) {
        Gate *gate = nullptr;
        Entry entry;
        bool found = false;
        {
            std::lock_guard lock(m_mutex);
            ++m_hits[request.path];
            m_authorizations[request.path] = request.get_header_value("Authorization");
            for (const auto &[prefix, prefixGate] : m_gates)
                if (request.path.rfind(prefix, 0) == 0)
                    gate = prefixGate.get();
            const auto it = m_entries.find(request.path);
            if (it != m_entries.end()) {
                entry = it->second;
                found = true;
            }
        }
        if (gate)
            gate->pass();
        if (!found) {
            response.status = 404;
            response.set_content("<html><body>not here</body></html>", "text/html");
            return;
        }
        if (!entry.redirect.empty()) {
            response.set_redirect(entry.redirect, 301);
            return;
        }
        response.set_content(entry.body, entry.type);
    });
}

FixtureSite::~FixtureSite()
{
    for (const auto &[prefix, gate] : m_gates)
        gate->open();
}

void FixtureSite::page(const std::string &path, const std::string &html)
{
    file(path, "text/html", QByteArray::fromStdString(html));
}

QByteArray FixtureSite::jpeg(const std::string &path, int width, int height)
{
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
    m_entries[path] = Entry{{}, {}, target};
}

void FixtureSite::file(const std::string &path, const std::string &type, const QByteArray &body)
{
    std::lock_guard lock(m_mutex);
    m_entries[path] = Entry{type, body.toStdString(), {}};
}

void FixtureSite::hold(const std::string &prefix, int letThrough)
{
    std::lock_guard lock(m_mutex);
    m_gates[prefix] = std::make_unique<Gate>(letThrough);
}

void FixtureSite::release(const std::string &prefix)
{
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
    return it == m_authorizations.end() ? std::string() : it->second;
}

int FixtureSite::hits(const std::string &path) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_hits.find(path);
    return it == m_hits.end() ? 0 : it->second;
}
