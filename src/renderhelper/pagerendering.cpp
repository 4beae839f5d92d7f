#include "renderhelper/pagerendering.h"

#include <QAuthenticator>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <QVariantMap>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// Lazy loading and "load more" react to what is in view: the page is laid
// out on a desktop-sized screen.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;
// The network counts as quiet once the page's resource list has not grown
// for this many probes in a row.
constexpr int kProbeMs = 150;
constexpr int kQuietProbes = 3;

const char kProbeScript[] = R"(
(function () {
  return { resources: performance.getEntriesByType('resource').length,
           bottom: window.scrollY + window.innerHeight >= document.documentElement.scrollHeight - 2 };
})())";

const char kScrollScript[] = "window.scrollBy(0, window.innerHeight);";

// The pictures the page shows or loaded: each image's chosen source (srcset
// picks included) and the picture resources the page or its styles asked
// for (CSS backgrounds among them).
const char kReadBackScript[] = R"(
(function () {
  const seen = new Set();
  for (const img of document.images) {
    const source = img.currentSrc || img.src;
    if (source && !source.startsWith('data:')) seen.add(source);
  }
  const pictureName = /\.(jpe?g|png|gif|webp|avif|bmp|svg)(?:[?#]|$)/i;
  for (const entry of performance.getEntriesByType('resource')) {
    if (entry.initiatorType === 'img' || (entry.initiatorType === 'css' && pictureName.test(entry.name)))
      seen.add(entry.name);
  }
  return { finalAddress: location.href, html: document.documentElement.outerHTML, pictures: Array.from(seen) };
})())";

} // namespace

PageRendering::PageRendering(QWebEngineProfile &profile, const RenderRequest &request,
                             std::function<void(const RenderAnswer &)> done)
    : m_request(request)
    , m_done(std::move(done))
{
    // The proxy itself is the engine's start switch (EngineProxyFlags); only
    // its login is given here, when the proxy asks for it.
    // The cookies an earlier page left are not this page's to see (the
    // profile keeps no cache at all).
    profile.cookieStore()->deleteAllCookies();
    if (!m_request.userAgent.isEmpty())
        profile.setHttpUserAgent(QString::fromUtf8(m_request.userAgent));

    m_view = std::make_unique<QWebEngineView>();
    m_page = new QWebEnginePage(&profile, m_view.get());
    m_view->setPage(m_page);
    QWebEngineSettings *settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);

    connect(m_page, &QWebEnginePage::authenticationRequired, this,
            [this](const QUrl &address, QAuthenticator *login) {
                if (!m_request.loginUser.isEmpty() && address.host() == m_request.loginHost) {
                    login->setUser(m_request.loginUser);
                    login->setPassword(m_request.loginPassword);
                }
            });
    connect(m_page, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl &, QAuthenticator *login, const QString &) {
                login->setUser(m_request.proxyUser);
                login->setPassword(m_request.proxyPassword);
            });
    connect(m_page, &QWebEnginePage::loadFinished, this, &PageRendering::loaded);
    // A renderer that dies (out of memory, a crash) ends the page.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int) {
                finish({QStringLiteral("the page's renderer ended unexpectedly"), {}, {}, {}});
            });

    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, [this] {
        finish({QStringLiteral("the page's scripts ran out of time (%1 ms)").arg(m_request.timeBoundMs), {}, {}, {}});
    });
    m_bound.start(m_request.timeBoundMs);
    m_step.setSingleShot(true);
    connect(&m_step, &QTimer::timeout, this, &PageRendering::probe);

    m_view->resize(kScreenWidth, kScreenHeight);
    m_view->show();
    m_page->load(QUrl::fromEncoded(m_request.address));
}

PageRendering::~PageRendering() = default;

void PageRendering::loaded(bool ok)
{
    if (m_answered || m_step.isActive())
        return;
    if (!ok) {
        finish({QStringLiteral("the page did not load"), {}, {}, {}});
        return;
    }
    m_step.start(kProbeMs);
}

void PageRendering::probe()
{
    m_page->runJavaScript(QString::fromLatin1(kProbeScript), [this](const QVariant &result) {
        if (m_answered)
            return;
        const QVariantMap state = result.toMap();
        const int resources = state.value(QStringLiteral("resources")).toInt();
        m_quietProbes = resources == m_lastResourceCount ? m_quietProbes + 1 : 0;
        m_lastResourceCount = resources;
        if (m_quietProbes < kQuietProbes) {
            m_step.start(kProbeMs);
            return;
        }
        // Quiet: the next screen comes into view, and what it sets off
        // (lazy pictures, "load more" appending below) is waited for in turn.
        const bool atBottom = state.value(QStringLiteral("bottom")).toBool();
        if (atBottom || m_screensScrolled >= m_request.screens) {
            readBack();
            return;
        }
        ++m_screensScrolled;
        m_quietProbes = 0;
        m_page->runJavaScript(QString::fromLatin1(kScrollScript));
        m_step.start(kProbeMs);
    });
}

void PageRendering::readBack()
{
    m_page->runJavaScript(QString::fromLatin1(kReadBackScript), [this](const QVariant &result) {
        const QVariantMap page = result.toMap();
        RenderAnswer answer;
        answer.finalAddress = page.value(QStringLiteral("finalAddress")).toString().toUtf8();
        answer.html = page.value(QStringLiteral("html")).toString().toUtf8();
        for (const QVariant &picture : page.value(QStringLiteral("pictures")).toList())
            answer.pictures.append(picture.toString().toUtf8());
        if (answer.html.isEmpty())
            answer.error = QStringLiteral("the page gave no document");
        finish(answer);
    });
}

void PageRendering::finish(const RenderAnswer &answer)
{
    if (m_answered)
        return;
    m_answered = true;
    m_bound.stop();
    m_step.stop();
    m_done(answer);
}
