#include "search/steps/scriptedpages.h"

#include "html/urladdress.h"
#include "net/proxyaddress.h"
#include "render/pagerenderer.h"
#include "search/steps/searchrun.h"
#include "settings/settingsrecords.h"

#include <QUrl>

#include <algorithm>

namespace {

constexpr int kScreens = 6;

QByteArray htmlEscaped(const QByteArray &text)
{
    return QString::fromUtf8(text).toHtmlEscaped().toUtf8();
}

} // namespace

ScriptedPages::ScriptedPages(const SearchParameters &parameters, const SystemSettings &system, const SearchRun &run)
    : m_parameters(parameters)
    , m_system(system)
    , m_run(run)
{ }

ScriptedPages::~ScriptedPages() = default;

bool ScriptedPages::wanted() const
{
    return m_parameters.scripts;
}

QString ScriptedPages::unavailableReason()
{
    QString why;
    return PageRenderer::locateHelper(&why).isEmpty() ? why : QString();
}

QByteArray ScriptedPages::documentWithPictures(const QByteArray &html, const QList<QByteArray> &pictures)
{
    QByteArray document = html;
    document += "\n";
    for (const QByteArray &picture : pictures)
        document += "<img src=\"" + htmlEscaped(picture) + "\">\n";
    return document;
}

void ScriptedPages::render(const QByteArray &address, const QByteArray &serverDocument,
                           std::function<void(const Page &)> done)
{
    if (!m_renderer) {
        QString why;
        const QString helper = PageRenderer::locateHelper(&why);
        if (helper.isEmpty()) {
            done({serverDocument, why, {}});
            return;
        }
        m_renderer = std::make_unique<PageRenderer>(helper, m_bounds);
    }
    RenderRequest request;
    request.address = address;
    request.userAgent = m_system.agent.toUtf8();
    if (m_parameters.proxyEnabled && !m_parameters.proxyAddress.isEmpty()) {
        request.proxyHost = m_parameters.proxyAddress;
        request.proxyPort = m_parameters.proxyPort.toInt();
        request.proxyUser = m_parameters.proxyUser;
        request.proxyPassword = m_parameters.proxyPassword;
    } else if (const std::optional<ProxyAddress> proxy = environmentProxyFor(address)) {
        // The same proxy the transport takes from the environment.
        request.proxyHost = QString::fromLatin1(proxy->host);
        request.proxyPort = proxy->port.toInt();
        request.proxyUser = proxy->user;
        request.proxyPassword = proxy->password;
    }
    // As the transport does: the login goes only to the start host.
    if (m_parameters.loginEnabled && !m_parameters.loginUser.isEmpty()) {
        request.loginHost = QUrl::fromEncoded(m_run.startUrl).host();
        request.loginUser = m_parameters.loginUser;
        request.loginPassword = m_parameters.loginPassword;
    }
    // The one place on the user's own machine or network the page may
    // reach is where the user pointed the search.
    const QUrl start = QUrl::fromEncoded(m_run.startUrl);
    request.startHost = start.host();
    request.startPort = start.port(start.scheme() == u"https" ? 443 : 80);
    // Never longer than a request may stay silent: a short --timeout is
    // meant for the whole page.
    request.timeBoundMs = std::min(m_pageTimeBoundMs, std::max(1, m_parameters.timeout) * 1000);
    request.screens = kScreens;
    // The authorities the transport trusts besides the system's.
    request.caFile = trustedAuthoritiesFile(m_parameters, m_system);
    m_waiting.append({request, serverDocument, std::move(done)});
    if (!m_renderer->busy())
        renderNext();
}

void ScriptedPages::renderNext()
{
    if (m_waiting.isEmpty())
        return;
    Waiting next = m_waiting.takeFirst();
    m_renderer->render(
        next.request,
        [this, serverDocument = next.serverDocument, done = std::move(next.done)](const RenderAnswer &answer) {
            // The renderer is free again before this page is read, so a page
            // the reading finds and renders waits behind the others.
            if (answer.rendered())
                done({documentWithPictures(answer.html, answer.pictures), {}, answer.refusedWhy});
            else
                done({serverDocument, answer.error, answer.refusedWhy});
            if (m_renderer && !m_renderer->busy())
                renderNext();
        });
}

void ScriptedPages::setBounds(int pageTimeBoundMs, const PageRenderer::Bounds &bounds)
{
    m_pageTimeBoundMs = pageTimeBoundMs;
    m_bounds = bounds;
    m_waiting.clear();
    m_renderer.reset();
}

void ScriptedPages::endRun()
{
    m_waiting.clear();
    if (!m_renderer)
        return;
    m_renderer->cancel();
    // The run may end inside the renderer's own answer.
    m_renderer.release()->deleteLater();
}

void ScriptedPages::cancel()
{
    m_waiting.clear();
    if (m_renderer)
        m_renderer->cancel();
}
