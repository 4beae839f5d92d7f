#include "renderhelper/pagerendering.h"

#include "renderhelper/engineproxy.h"
#include "renderhelper/requestguard.h"

#include <algorithm>

#include <QAuthenticator>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>
#include <QVariantMap>
#include <QWebEngineCookieStore>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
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
// "Load more" is clicked while each click brings something, at most this
// often.
constexpr int kMostClicks = 20;
// Addresses in a page's data that are not spelled as pictures and are
// tried as pictures, at most.
constexpr int kMostTried = 100;

// Put in every page before its own scripts run. The resource list the
// pictures are read from holds only 250 entries unless told otherwise, so
// a long gallery would lose its end (and look quiet while it grows). The
// texts of the page's own fetch and XHR loads are kept, within bounds, so
// the addresses in its data are found, not only those it draws: a viewer
// that shows one photo of a JSON list at a time has them all there.
const char kRecorderScript[] = R"(
(function () {
  if (window.__lumoraLoads) return;
  try { performance.setResourceTimingBufferSize(1000000); } catch (e) {}
  const loads = [];
  let total = 0;
  const kMostText = 4 << 20, kMostTotal = 16 << 20;
  const keep = (address, type, text) => {
    if (typeof text !== 'string' || text.length > kMostText || total + text.length > kMostTotal) return;
    if (type && !/json|text|javascript|xml/i.test(type)) return;
    total += text.length;
    loads.push({ address: String(address), text: text });
  };
  Object.defineProperty(window, '__lumoraLoads', { value: loads });
  const fetchOf = window.fetch;
  if (fetchOf) {
    window.fetch = function () {
      const answer = fetchOf.apply(this, arguments);
      answer.then(r => {
        const size = Number(r.headers.get('content-length') || 0);
        if (r.type === 'opaque' || size > kMostText) return;
        r.clone().text().then(t => keep(r.url, r.headers.get('content-type'), t), () => {});
      }, () => {});
      return answer;
    };
  }
  const send = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.send = function () {
    this.addEventListener('load', () => {
      try {
        const kind = this.responseType;
        const text = kind === '' || kind === 'text' ? this.responseText
                   : kind === 'json' ? JSON.stringify(this.response) : null;
        keep(this.responseURL, this.getResponseHeader('content-type'), text);
      } catch (e) {}
    });
    return send.apply(this, arguments);
  };
})();
)";

// Peer connections reach their STUN and TURN servers past every request
// the guard sees: a page gets none, in any of its frames.
const char kNoPeerConnectionsScript[] = R"(
(function () {
  for (const name of ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCIceTransport', 'RTCSctpTransport'])
    try { Object.defineProperty(window, name, { value: undefined, writable: false, configurable: false }); } catch (e) {}
})();
)";

// What the page looks like now: a change in any of these is new content.
const char kProbeScript[] = R"(
(function () {
  return { resources: performance.getEntriesByType('resource').length,
           height: document.documentElement.scrollHeight,
           pictures: document.images.length,
           bottom: window.scrollY + window.innerHeight >= document.documentElement.scrollHeight - 2 };
})())";

const char kScrollScript[] = "window.scrollBy(0, window.innerHeight);";

// A "load more" control that stays on the page: a button, or a link to
// nowhere; never one that submits a form or leads to another page.
const char kLoadMoreScript[] = R"(
(function () {
  for (const c of document.querySelectorAll('button, input[type=button], [role=button], a')) {
    const text = (c.innerText || c.value || c.getAttribute('aria-label') || '').trim();
    if (!text || text.length > 40 || !/\bmore\b/i.test(text) || c.disabled) continue;
    const box = c.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) continue;
    if (c.tagName === 'A') {
      const to = c.getAttribute('href');
      if (to && !to.startsWith('#') && !/^javascript:/i.test(to)) continue;
    }
    if (c.tagName === 'BUTTON' && c.form && c.type === 'submit') continue;
    c.scrollIntoView({ block: 'center' });
    c.click();
    return true;
  }
  return false;
})())";

// The addresses in the page's data: every string of the JSON it loaded or
// holds in its scripts (or, for other texts, every quoted one), resolved
// as the page's scripts would resolve them. Those spelled as pictures are
// taken; absolute ones that are not are tried as pictures (a picture
// element loads only what answers with a picture), and kept when they
// load. Answers how many are being tried.
const char kDataScript[] = R"(
(function (mostTried) {
  // A name before the extension: a script's '.png' suffix alone is none.
  const pictureName = /[^\/]\.(jpe?g|png|gif|webp|avif|bmp)$/i;
  const strings = [];
  const walk = (value, depth) => {
    if (depth > 40 || strings.length > 500000) return;
    if (typeof value === 'string') strings.push(value);
    else if (Array.isArray(value)) for (const v of value) walk(v, depth + 1);
    else if (value && typeof value === 'object') for (const k in value) walk(value[k], depth + 1);
  };
  const quoted = /["'`]([^"'`\s<>]{1,2048})["'`]/g;
  const read = text => {
    let data;
    try { data = JSON.parse(text); } catch (e) {}
    if (data !== undefined) { walk(data, 0); return; }
    quoted.lastIndex = 0;
    let m;
    while ((m = quoted.exec(text)) && strings.length <= 500000) strings.push(m[1].replace(/\\\//g, '/'));
  };
  for (const load of window.__lumoraLoads || []) read(load.text);
  for (const script of document.querySelectorAll('script:not([src])')) {
    const text = script.textContent;
    if (text.length <= (4 << 20)) read(text);
  }
  const found = new Set(), tried = new Set();
  for (const raw of strings) {
    const s = raw.trim();
    if (!s || s.length > 2048 || /\s/.test(s) || s.startsWith('data:')) continue;
    let address;
    try { address = new URL(s, document.baseURI); } catch (e) { continue; }
    if (address.protocol !== 'http:' && address.protocol !== 'https:') continue;
    address.hash = '';
    if (pictureName.test(address.pathname)) found.add(address.href);
    else if (/^(https?:)?\/\//i.test(s) && tried.size < mostTried) tried.add(address.href);
  }
  const state = { found: Array.from(found), tried: Array.from(tried), loaded: [], pending: tried.size };
  Object.defineProperty(window, '__lumoraData', { value: state, configurable: true });
  for (const address of state.tried) {
    const probe = new Image();
    probe.onload = () => { state.loaded.push(address); --state.pending; };
    probe.onerror = () => { --state.pending; };
    probe.src = address;
  }
  return state.pending;
})
)"; // called with the most addresses tried

const char kPendingScript[] = "window.__lumoraData ? window.__lumoraData.pending : 0";

// The pictures the page shows or loaded: each image's chosen source (srcset
// picks included), the picture resources the page or its styles asked
// for (CSS backgrounds among them) and the pictures of its data. An
// address of the data tried as a picture counts only when it loaded as one.
const char kReadBackScript[] = R"(
(function () {
  const seen = new Set();
  const data = window.__lumoraData || { found: [], tried: [], loaded: [] };
  const tried = new Set(data.tried);
  for (const img of document.images) {
    const source = img.currentSrc || img.src;
    if (source && !source.startsWith('data:')) seen.add(source);
  }
  const pictureName = /\.(jpe?g|png|gif|webp|avif|bmp|svg)(?:[?#]|$)/i;
  for (const entry of performance.getEntriesByType('resource')) {
    if (tried.has(entry.name)) continue;
    if (entry.initiatorType === 'img' || (entry.initiatorType === 'css' && pictureName.test(entry.name)))
      seen.add(entry.name);
  }
  for (const address of data.found) seen.add(address);
  for (const address of data.loaded) seen.add(address);
  return { finalAddress: location.href, html: document.documentElement.outerHTML, pictures: Array.from(seen) };
})())";

} // namespace

PageRendering::PageRendering(QWebEngineProfile &profile, RequestGuard &guard, EngineProxy &proxy,
                             const RenderRequest &request, std::function<void(const RenderAnswer &)> done)
    : m_request(request)
    , m_authority(request.caFile)
    , m_guard(guard)
    , m_proxy(proxy)
    , m_done(std::move(done))
{
    // The search's proxy is reached through the helper's own, which gives
    // it its login; the engine is asked for it only when that login fails.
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
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);

    connect(m_page, &QWebEnginePage::authenticationRequired, this, [this](const QUrl &address, QAuthenticator *login) {
        if (!m_request.loginUser.isEmpty() && address.host() == m_request.loginHost) {
            login->setUser(m_request.loginUser);
            login->setPassword(m_request.loginPassword);
        }
    });
    // A server signed by the user's own authority: the engine knows it as
    // an unknown issuer, and the search trusts it as the transport does.
    connect(m_page, &QWebEnginePage::certificateError, this, [this](const QWebEngineCertificateError &refused) {
        QWebEngineCertificateError error = refused;
        if (error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid && error.isOverridable()
            && m_authority.vouchesFor(error.certificateChain(), error.url().host()))
            error.acceptCertificate();
        else
            error.rejectCertificate();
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
                finish(failedRender(QStringLiteral("the page's renderer ended unexpectedly")));
            });

    m_bound.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, [this] {
        finish(failedRender(QStringLiteral("the page's scripts ran out of time (%1 ms)").arg(m_request.timeBoundMs)));
    });
    m_bound.start(m_request.timeBoundMs);
    m_step.setSingleShot(true);
    connect(&m_step, &QTimer::timeout, this, &PageRendering::probe);

    QWebEngineScript recorder;
    recorder.setName(QStringLiteral("lumora-recorder"));
    recorder.setSourceCode(QString::fromLatin1(kRecorderScript));
    recorder.setInjectionPoint(QWebEngineScript::DocumentCreation);
    recorder.setWorldId(QWebEngineScript::MainWorld);
    recorder.setRunsOnSubFrames(false);
    m_page->scripts().insert(recorder);
    QWebEngineScript noPeers;
    noPeers.setName(QStringLiteral("lumora-no-peers"));
    noPeers.setSourceCode(QString::fromLatin1(kNoPeerConnectionsScript));
    noPeers.setInjectionPoint(QWebEngineScript::DocumentCreation);
    noPeers.setWorldId(QWebEngineScript::MainWorld);
    noPeers.setRunsOnSubFrames(true);
    m_page->scripts().insert(noPeers);

    m_guard.watch({QUrl::fromEncoded(m_request.address),
                   {m_request.startHost, m_request.startPort},
                   &m_refused,
                   [this](const QUrl &to) {
                       finish(failedRender(QStringLiteral("the page went to another address (%1)")
                                               .arg(to.toString(QUrl::RemoveUserInfo).left(300))));
                   }});
    EngineProxy::Page proxied{{m_request.startHost, m_request.startPort}, &m_refused, std::nullopt};
    if (!m_request.proxyHost.isEmpty())
        proxied.upstream = EngineProxy::Upstream{m_request.proxyHost, m_request.proxyPort, m_request.proxyUser,
                                                 m_request.proxyPassword};
    m_proxy.watch(std::move(proxied));
    m_clock.start();
    m_view->resize(kScreenWidth, kScreenHeight);
    m_view->show();
    m_page->load(QUrl::fromEncoded(m_request.address));
}

PageRendering::~PageRendering()
{
    m_guard.stopWatching();
    m_proxy.stopWatching();
}

void PageRendering::loaded(bool ok)
{
    if (m_answered || m_step.isActive())
        return;
    if (!ok) {
        finish(failedRender(QStringLiteral("the page did not load")));
        return;
    }
    m_step.start(kProbeMs);
}

bool PageRendering::timeLeft(int reserveMs) const
{
    return m_clock.elapsed() + reserveMs < m_request.timeBoundMs;
}

int PageRendering::readingReserveMs() const
{
    // Reading back a large page and trying its data's addresses take a
    // while; what the page showed by then is kept rather than lost to the
    // time bound.
    return std::min(3000, m_request.timeBoundMs / 4);
}

void PageRendering::probe()
{
    m_page->runJavaScript(QString::fromLatin1(kProbeScript), [this](const QVariant &result) {
        if (m_answered)
            return;
        const QVariantMap state = result.toMap();
        const Shape shape{state.value(QStringLiteral("resources")).toInt(),
                          state.value(QStringLiteral("height")).toInt(),
                          state.value(QStringLiteral("pictures")).toInt()};
        m_quietProbes = shape.resources == m_lastShape.resources ? m_quietProbes + 1 : 0;
        m_lastShape.resources = shape.resources;
        if (m_quietProbes < kQuietProbes && timeLeft(readingReserveMs())) {
            m_step.start(kProbeMs);
            return;
        }
        // Quiet: the next screen comes into view, and what it sets off
        // (lazy pictures, "load more" appending below) is waited for in
        // turn. Scrolling goes on while it brings something new, and
        // stops after a few screens in a row that brought nothing.
        const bool grew = shape != m_lastShape || shape != m_settledShape;
        m_idleScreens = grew ? 0 : m_idleScreens + 1;
        m_lastShape = shape;
        m_settledShape = shape;
        if (!timeLeft(readingReserveMs()) || m_idleScreens > m_request.screens) {
            readBack();
            return;
        }
        m_quietProbes = 0;
        if (!state.value(QStringLiteral("bottom")).toBool()) {
            m_page->runJavaScript(QString::fromLatin1(kScrollScript));
            m_step.start(kProbeMs);
            return;
        }
        // At the bottom with nothing more coming: a "load more" control,
        // while its clicks bring something.
        if (m_clicks >= kMostClicks || (m_clicks > 0 && m_idleScreens > 0)) {
            readBack();
            return;
        }
        m_page->runJavaScript(QString::fromLatin1(kLoadMoreScript), [this](const QVariant &clicked) {
            if (m_answered)
                return;
            if (!clicked.toBool()) {
                readBack();
                return;
            }
            ++m_clicks;
            m_step.start(kProbeMs);
        });
    });
}

void PageRendering::readBack()
{
    m_page->runJavaScript(QString::fromLatin1(kDataScript) + QStringLiteral("(%1)").arg(kMostTried),
                          [this](const QVariant &tried) {
                              if (m_answered)
                                  return;
                              if (tried.toInt() > 0)
                                  waitForTried();
                              else
                                  answer();
                          });
}

void PageRendering::waitForTried()
{
    m_page->runJavaScript(QString::fromLatin1(kPendingScript), [this](const QVariant &pending) {
        if (m_answered)
            return;
        // Those not answered in time are left out.
        if (pending.toInt() <= 0 || !timeLeft(readingReserveMs() / 2)) {
            answer();
            return;
        }
        QTimer::singleShot(kProbeMs, this, &PageRendering::waitForTried);
    });
}

void PageRendering::answer()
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
    // Whatever the page asks for from now on is refused uncounted.
    m_guard.stopWatching();
    m_proxy.stopWatching();
    RenderAnswer told = answer;
    told.refused = m_refused.count();
    told.refusedWhy = m_refused.summary();
    m_done(told);
}
