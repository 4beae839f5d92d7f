#include "render/pagerenderer.h"

#include "render/processtreememory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {

const char kHelperName[] = "lumora-render";

// The helper draws offscreen, with the engine's quiet switches; it gives
// the engine its proxy switches itself.
QProcessEnvironment helperEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The helper ends with this program; it checks it was not already gone.
    environment.insert(QStringLiteral("LUMORA_RENDER_PARENT"), QString::number(QCoreApplication::applicationPid()));
    const bool root = geteuid() == 0;
    if (root)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QString::fromLatin1(quietEngineFlags(root)));
    return environment;
}

} // namespace

QString PageRenderer::locateHelper(QString *why)
{
#if LUMORA_HAVE_RENDER_HELPER
    QStringList places{QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kHelperName)};
#ifdef LUMORA_RENDER_HELPER_BUILD_PATH
    places.append(QStringLiteral(LUMORA_RENDER_HELPER_BUILD_PATH));
#endif
    for (const QString &place : places)
        if (QFileInfo(place).isExecutable())
            return place;
    if (why)
        *why = QStringLiteral("The page renderer (%1) is not installed beside Lumora.").arg(QLatin1String(kHelperName));
#else
    if (why)
        *why = QStringLiteral("This Lumora was built without the browser engine (Qt WebEngine); "
                              "install qt6-webengine-dev and build it again to run pages' scripts.");
#endif
    return {};
}

PageRenderer::PageRenderer(QString helperPath)
    : PageRenderer(std::move(helperPath), Bounds{})
{ }

PageRenderer::PageRenderer(QString helperPath, Bounds bounds)
    : m_helperPath(std::move(helperPath))
    , m_bounds(bounds)
{
    m_timeBound.setSingleShot(true);
    connect(&m_timeBound, &QTimer::timeout, this, [this] {
        killHelper();
        answer(failedRender(QStringLiteral("the page ran out of time and its renderer was stopped")));
    });
    connect(&m_memoryWatch, &QTimer::timeout, this, &PageRenderer::checkMemory);
}

PageRenderer::~PageRenderer()
{
    m_answered = nullptr;
    killHelper();
}

bool PageRenderer::ensureHelper(const RenderRequest &request, QString &error)
{
    const QString proxy = request.proxyHost.isEmpty()
        ? QString()
        : QStringLiteral("%1:%2 %3").arg(request.proxyHost).arg(request.proxyPort).arg(request.proxyUser);
    // The engine keeps connections open for later pages: another proxy
    // needs another helper, so none opened one way is used the other.
    if (m_helper && m_helper->state() != QProcess::NotRunning && proxy != m_helperProxy)
        killHelper();
    if (m_helper && m_helper->state() != QProcess::NotRunning)
        return true;
    if (m_helperPath.isEmpty()) {
        error = QStringLiteral("no page renderer is installed");
        return false;
    }
    m_helper = std::make_unique<QProcess>();
    m_helper->setProgram(m_helperPath);
    m_helper->setProcessEnvironment(helperEnvironment());
    m_helperProxy = proxy;
    // Its engine's own processes share its group, so a kill reaches them all.
    m_helper->setChildProcessModifier([] { setpgid(0, 0); });
    // The engine reports its set-up on stderr at every start: nothing the
    // person running a search needs to read. What goes wrong comes back as
    // the page's reason.
    m_helper->setStandardErrorFile(QProcess::nullDevice());
    connect(m_helper.get(), &QProcess::readyReadStandardOutput, this, &PageRenderer::readAnswers);
    m_pending.clear();
    // Not waited for: the event loop that drives the transfers goes on while
    // the helper starts, and the request written meanwhile is held by the
    // process until it runs. A helper that cannot start answers the page.
    connect(m_helper.get(), &QProcess::errorOccurred, this, [this](QProcess::ProcessError failure) {
        if (failure != QProcess::FailedToStart || !m_helper)
            return;
        const QString reason = m_helper->errorString();
        killHelper();
        answer(failedRender(QStringLiteral("the page renderer did not start: %1").arg(reason)));
    });
    connect(m_helper.get(), &QProcess::finished, this, &PageRenderer::helperEnded);
    m_helper->start();
    return true;
}

void PageRenderer::render(const RenderRequest &request, Answered answered)
{
    if (m_answered) {
        answered(failedRender(QStringLiteral("a page is being rendered already")));
        return;
    }
    QString error;
    if (!ensureHelper(request, error)) {
        answered(failedRender(error));
        return;
    }
    if (!m_helper) {
        // Its start failed at once.
        answered(failedRender(QStringLiteral("the page renderer did not start")));
        return;
    }
    m_answered = std::move(answered);
    m_helper->write(encodeRenderRequest(request));
    m_timeBound.start(request.timeBoundMs + m_bounds.graceMs);
    m_memoryWatch.start(m_bounds.memoryCheckMs);
}

void PageRenderer::cancel()
{
    m_answered = nullptr;
    m_timeBound.stop();
    m_memoryWatch.stop();
    // An answer would come for a page nobody waits for any more, and an
    // idle helper keeps its memory and what the last page left.
    killHelper();
}

void PageRenderer::readAnswers()
{
    if (!m_helper)
        return;
    m_pending.append(m_helper->readAllStandardOutput());
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 1);
        RenderAnswer decoded;
        QString error;
        if (!decodeRenderAnswer(line, decoded, error))
            decoded.error = QStringLiteral("the page renderer answered what is no answer (%1)").arg(error);
        answer(decoded);
    }
}

void PageRenderer::checkMemory()
{
    if (!m_helper || m_helper->state() != QProcess::Running)
        return;
    const qint64 bytes = processTreeResidentBytes(m_helper->processId());
    m_peakBytes = std::max(m_peakBytes, bytes);
    if (bytes <= m_bounds.memoryBytes)
        return;
    killHelper();
    answer(failedRender(QStringLiteral("the page took more than %1 MB of memory and its renderer was stopped")
                            .arg(m_bounds.memoryBytes >> 20)));
}

void PageRenderer::helperEnded()
{
    // Started again for the next page.
    if (m_helper)
        m_helper.release()->deleteLater();
    answer(failedRender(QStringLiteral("the page renderer ended unexpectedly")));
}

void PageRenderer::killHelper()
{
    if (!m_helper)
        return;
    std::unique_ptr<QProcess> helper = std::move(m_helper);
    helper->disconnect(this);
    if (helper->state() != QProcess::NotRunning) {
        if (helper->processId() > 0)
            ::kill(-pid_t(helper->processId()), SIGKILL);
        // Reaped by the event loop, not waited for here; the object goes
        // once the process has (its destructor would wait for it).
        QProcess *ending = helper.release();
        // Kept as a child meanwhile: a renderer destroyed first takes it
        // along (its destructor then reaps the killed process at once).
        ending->setParent(this);
        connect(ending, &QProcess::stateChanged, ending, [ending](QProcess::ProcessState state) {
            if (state == QProcess::NotRunning)
                ending->deleteLater();
        });
        return;
    }
    // May be inside one of its own signals.
    helper.release()->deleteLater();
}

void PageRenderer::answer(const RenderAnswer &result)
{
    if (!m_answered)
        return;
    m_timeBound.stop();
    m_memoryWatch.stop();
    Answered answered = std::move(m_answered);
    m_answered = nullptr;
    answered(result);
}
