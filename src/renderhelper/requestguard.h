#pragma once

#include "render/requestpolicy.h"

#include <QHash>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>
#include <optional>

// Every request the engine makes passes here before it leaves (the
// profile's interceptor: frames, subresources, workers, WebSockets and
// beacons alike, and the redirects of the top page; not every later step
// of a redirect, nor the sockets under the requests, which EngineProxy
// checks). What requestRefusal refuses
// is blocked and counted for the page being rendered; a navigation of the
// top page away from its own address is blocked and reported, since what
// the page would show there is another page.
class RequestGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    struct Page
    {
        QUrl address;
        StartPlace start;
        RefusedRequests *refused = nullptr;
        std::function<void(const QUrl &to)> leaving;
        // Whether the top page's own load was seen.
        bool loading = false;
    };
    // The page now rendered; none between pages, when every request is
    // refused.
    void watch(Page page);
    void stopWatching();

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QList<QString> addressesOf(const QString &host);

    std::optional<Page> m_page;
    // Names resolved for this page: each is looked up once.
    QHash<QString, QList<QString>> m_resolved;
};
