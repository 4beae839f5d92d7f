#pragma once

#include "render/renderprotocol.h"
#include "render/requestpolicy.h"
#include "renderhelper/privateauthority.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class EngineProxy;
class RequestGuard;

// One page rendered: loaded in the helper's off-the-record profile (no
// cookie, storage or cache reaches the disk; it keeps no cache, and its
// cookies are cleared before each page, so none reaches the next one), its scripts
// left to run, scrolled down screen by screen while the network settles and
// each screen brings something new, its "load more" control clicked while
// that brings more, then read back with the pictures of the data it loaded.
// Answers once, through done, and never later than the request's time
// bound: what the page showed is read back while time is left for it.
// Its requests pass the guard, which refuses what a reader of the page
// would not load, and its connections the helper's proxy, which refuses
// the same of what the guard cannot see; both count into the page's
// refusals. A page that leaves for another address ends there.
class PageRendering : public QObject
{
    Q_OBJECT
public:
    PageRendering(QWebEngineProfile &profile, RequestGuard &guard, EngineProxy &proxy, const RenderRequest &request,
                  std::function<void(const RenderAnswer &)> done);
    ~PageRendering() override;

private:
    void loaded(bool ok);
    void probe();
    // Reads the page's data for addresses, waits for those tried as
    // pictures, then answers with the page as it stands.
    void readBack();
    void waitForTried();
    void answer();
    void finish(const RenderAnswer &answer);
    // Whether reserveMs of the page's time bound would still be left now.
    bool timeLeft(int reserveMs) const;
    int readingReserveMs() const;

    // What a probe measures of the page; a change is new content.
    struct Shape
    {
        int resources = -1;
        int height = -1;
        int pictures = -1;
        bool operator==(const Shape &) const = default;
    };

    RenderRequest m_request;
    // The user's own authorities, read once per page.
    PrivateAuthority m_authority;
    RequestGuard &m_guard;
    EngineProxy &m_proxy;
    RefusedRequests m_refused;
    std::function<void(const RenderAnswer &)> m_done;
    std::unique_ptr<QWebEngineView> m_view;
    QWebEnginePage *m_page = nullptr; // owned by m_view
    QTimer m_bound;
    QTimer m_step;
    QElapsedTimer m_clock;
    Shape m_lastShape;
    // The page at the last quiet moment.
    Shape m_settledShape;
    // Screens in a row that brought nothing new.
    int m_idleScreens = 0;
    int m_clicks = 0;
    int m_quietProbes = 0;
    bool m_answered = false;
};
