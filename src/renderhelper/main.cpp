// lumora-render: renders web pages for the crawl with a browser engine, one
// at a time. Each line on stdin is a request, each line on stdout its answer
// (render/renderprotocol.h). The crawl starts it, and kills and restarts it
// when a page overruns its time or memory.
#include "render/renderprotocol.h"
#include "renderhelper/engineproxy.h"
#include "renderhelper/pagerendering.h"
#include "renderhelper/requestguard.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <memory>
#include <unistd.h>

namespace {

// Chromium and Qt may write to stdout and read stdin: requests and answers
// go through descriptors of their own, stdout's other writers reach stderr
// and stdin reads nothing.
int takeAnswerChannel()
{
    const int channel = dup(STDOUT_FILENO);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    return channel;
}

int takeRequestChannel()
{
    const int channel = dup(STDIN_FILENO);
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        close(nothing);
    }
    return channel;
}

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0)
            return;
        written += n;
    }
}

// The crawl's helper leads a process group of its own, which the engine's
// processes join: on its way out it takes them all with it.
void endWholeGroup(int)
{
    if (getpgrp() == getpid())
        kill(0, SIGKILL);
    _exit(1);
}

// However the program that started the helper ends (a crash, SIGKILL), the
// helper and its engine end with it rather than render on for nobody. The
// engine puts SIGTERM and SIGHUP back to their defaults as it starts, so
// the signal is one it leaves alone. The parent may have gone before the
// signal was asked for: it names itself.
constexpr int kParentGone = SIGUSR2;

void endWithParent()
{
    struct sigaction action = {};
    action.sa_handler = endWholeGroup;
    sigaction(kParentGone, &action, nullptr);
    prctl(PR_SET_PDEATHSIG, kParentGone);
    const QByteArray parent = qgetenv("LUMORA_RENDER_PARENT");
    if (!parent.isEmpty() && parent.toLongLong() != qint64(getppid()))
        endWholeGroup(0);
}

// Started by hand, the helper takes the switches the crawl gives it. The
// proxy switches are always its own: the engine reaches the network only
// through the helper's proxy, at port.
void setEngineFlags(int proxyPort)
{
    const bool root = geteuid() == 0;
    QByteArray given = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (given.trimmed().isEmpty())
        given = quietEngineFlags(root);
    QList<QByteArray> flags;
    for (const QByteArray &flag : given.split(' '))
        if (!flag.isEmpty() && !isEngineProxyFlag(flag))
            flags.append(flag);
    flags.append(engineProxyFlags(proxyPort));
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.join(' '));
    if (root)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// Built with AddressSanitizer (make check-sanitizers), this program is
// mostly the browser engine, which AddressSanitizer does not know: the
// engine deletes objects through a base of another size and keeps what it
// allocated until the end. Those reports are the engine's, so they are off
// here; every other check stays on, and the program that starts this one
// keeps them all.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0:detect_leaks=0";
}
#endif

int main(int argc, char **argv)
{
    endWithParent();
    const int answers = takeAnswerChannel();
    const int requests = takeRequestChannel();
    // Ready before the engine, which reads its proxy switches as it starts.
    int proxyPort = 0;
    const int proxyListener = EngineProxy::listenOnLoopback(proxyPort);
    if (proxyListener < 0) {
        std::fprintf(stderr, "lumora-render: no port for the engine's proxy on 127.0.0.1\n");
        return 1;
    }
    setEngineFlags(proxyPort);
    // Its pages are never shown: no window reaches the desktop.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumora-render"));
    // A page's window goes with its page; the helper waits for the next.
    QApplication::setQuitOnLastWindowClosed(false);

    // Off the record (no storage name): nothing of it is written to disk.
    QWebEngineProfile profile;
    // No cache: clearing one between pages stalls the next page's load.
    profile.setHttpCacheType(QWebEngineProfile::NoCache);
    profile.setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // Every request of every page passes the guard, and every connection
    // the proxy.
    RequestGuard guard;
    profile.setUrlRequestInterceptor(&guard);
    EngineProxy proxy(proxyListener);
    // Scripts cannot save files: every download a page starts is refused.
    QObject::connect(&profile, &QWebEngineProfile::downloadRequested, &app,
                     [](QWebEngineDownloadRequest *download) { download->cancel(); });

    QByteArray pending;
    bool inputEnded = false;
    std::unique_ptr<PageRendering> rendering;
    QSocketNotifier input(requests, QSocketNotifier::Read);
    auto answer = [&](const RenderAnswer &a) {
        writeAll(answers, encodeRenderAnswer(a));
        // Deleted from the event loop, never inside its own signal.
        rendering.release()->deleteLater();
        // The last request's answer is given before the helper leaves.
        if (inputEnded)
            app.quit();
    };
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[65536];
        const ssize_t n = read(requests, buffer, sizeof buffer);
        if (n <= 0) {
            inputEnded = true;
            input.setEnabled(false);
            if (!rendering)
                app.quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.trimmed().isEmpty())
                continue;
            RenderRequest request;
            QString error;
            if (rendering)
                writeAll(answers, encodeRenderAnswer(failedRender(QStringLiteral("a page is being rendered already"))));
            else if (!decodeRenderRequest(line, request, error))
                writeAll(answers, encodeRenderAnswer(failedRender(QStringLiteral("bad request: %1").arg(error))));
            else
                rendering = std::make_unique<PageRendering>(profile, guard, proxy, request, answer);
        }
    });
    return app.exec();
}
