#include "renderhelper/requestguard.h"

#include <utility>

#include <netdb.h>
#include <sys/socket.h>
#include <arpa/inet.h>

namespace {

RenderedRequestKind kindOf(QWebEngineUrlRequestInfo::ResourceType type)
{
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeWebSocket:
        return RenderedRequestKind::WebSocket;
    case QWebEngineUrlRequestInfo::ResourceTypePing:
        return RenderedRequestKind::Beacon;
    case QWebEngineUrlRequestInfo::ResourceTypeCspReport:
        return RenderedRequestKind::Report;
    default:
        return RenderedRequestKind::Ordinary;
    }
}

QUrl withoutFragment(QUrl address)
{
    address.setFragment(QString());
    return address.adjusted(QUrl::NormalizePathSegments);
}

} // namespace

void RequestGuard::watch(Page page)
{
    m_page = std::move(page);
    // Names may move between pages; within one they are taken as first
    // seen, so a page cannot change its mind about one.
    m_resolved.clear();
}

void RequestGuard::stopWatching()
{
    m_page.reset();
}

QList<QString> RequestGuard::addressesOf(const QString &host)
{
    if (const auto known = m_resolved.constFind(host); known != m_resolved.cend())
        return *known;
    QList<QString> addresses;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(QUrl::toAce(host).constData(), nullptr, &hints, &found) == 0) {
        for (const addrinfo *a = found; a; a = a->ai_next) {
            char text[INET6_ADDRSTRLEN] = {};
            if (a->ai_family == AF_INET)
                inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(a->ai_addr)->sin_addr, text, sizeof text);
            else if (a->ai_family == AF_INET6)
                inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(a->ai_addr)->sin6_addr, text, sizeof text);
            if (text[0])
                addresses.append(QString::fromLatin1(text));
        }
        freeaddrinfo(found);
    }
    m_resolved.insert(host, addresses);
    return addresses;
}

void RequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl address = info.requestUrl();
    if (!m_page) {
        info.block(true);
        return;
    }
    const QString why =
        requestRefusal(info.requestMethod(), kindOf(info.resourceType()), address.scheme(), address.host(),
                       address.port(), m_page->start, [this](const QString &host) { return addressesOf(host); });
    if (!why.isEmpty()) {
        info.block(true);
        if (m_page->refused)
            m_page->refused->add(why, address.toString(QUrl::RemoveUserInfo));
    }
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    // The first is the page's own load, as the engine spells its address.
    if (!m_page->loading) {
        m_page->loading = true;
        m_page->address = address;
        return;
    }
    // The top page goes elsewhere (a script, a form, a refresh or a
    // redirect): its own address is what the crawl reads, never another's.
    if (withoutFragment(address) != withoutFragment(m_page->address)) {
        info.block(true);
        // Told once: the page's answer ends its watch.
        if (auto leaving = std::exchange(m_page->leaving, nullptr))
            leaving(address);
    }
}
