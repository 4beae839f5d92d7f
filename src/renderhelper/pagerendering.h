#pragma once

#include "render/renderprotocol.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

// One page rendered: loaded in the helper's off-the-record profile (no
// cookie, storage or cache reaches the disk; it keeps no cache, and its
// cookies are cleared before each page, so none reaches the next one), its scripts
// left to run, scrolled down screen by screen while the network settles, then read
// back. Answers once, through done, and never later than the request's
// time bound.
class PageRendering : public QObject
{
    Q_OBJECT
public:
    PageRendering(QWebEngineProfile &profile, const RenderRequest &request,
                  std::function<void(const RenderAnswer &)> done);
    ~PageRendering() override;

private:
    void loaded(bool ok);
    void probe();
    void readBack();
    void finish(const RenderAnswer &answer);

    RenderRequest m_request;
    std::function<void(const RenderAnswer &)> m_done;
    std::unique_ptr<QWebEngineView> m_view;
    QWebEnginePage *m_page = nullptr; // owned by m_view
    QTimer m_bound;
    QTimer m_step;
    int m_screensScrolled = 0;
    int m_lastResourceCount = -1;
    int m_quietProbes = 0;
    bool m_answered = false;
};
