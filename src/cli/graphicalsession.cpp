/*
 * Decides, before Qt's platform plugin is loaded, whether a display can be reached, by checking
 * the environment. It tries a chosen Qt platform first, then a Wayland socket file, then a local X
 * server socket that accepts a connection. Helpers in the anonymous namespace do the Wayland and
 * X11 checks. The refusal function prints the alternative commands and returns the wrong-usage
 * status.
 */
#include "cli/graphicalsession.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// A Unix socket that something listens on; tried under the abstract name
// first (as X clients do), then as a file.
bool acceptsConnection(const QByteArray &path, bool abstractFirst)
{
    // With abstractFirst false both entries are false, and the break below stops a second
    // identical try.
    for (const bool abstractName : {abstractFirst, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // A leading NUL byte in sun_path selects the Linux abstract namespace; zero-initialising
        // address supplies that byte.
        const int offset = abstractName ? 1 : 0;
        // Keeps the name inside sun_path; a path that does not fit counts as unreachable.
        if (path.size() + offset >= qsizetype(sizeof address.sun_path))
            return false;
        std::memcpy(address.sun_path + offset, path.constData(), size_t(path.size()));
        // The length covers only the bytes used, since an abstract name is not NUL-terminated.
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + offset + path.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0;
        ::close(fd);
        if (connected)
            return true;
        if (!abstractFirst)
            break;
    }
    return false;
}

bool x11Reachable(const QByteArray &display)
{
    // ":N", ":N.S" or "unix:N" is a local server with its socket in
    // /tmp/.X11-unix; anything else goes over the network and is Qt's to try.
    QByteArray number = display;
    // mid(4) keeps the colon, so unix:0 becomes :0.
    if (number.startsWith("unix:"))
        number = number.mid(4);
    if (!number.startsWith(':'))
        return true;
    number = number.mid(1);
    // The screen part is dropped: :1.0 leaves 1, giving /tmp/.X11-unix/X1 below.
    if (const qsizetype dot = number.indexOf('.'); dot >= 0)
        number.truncate(dot);
    bool ok = false;
    number.toInt(&ok);
    if (!ok)
        return true;
    return acceptsConnection("/tmp/.X11-unix/X" + number, true);
}

bool waylandReachable(const QByteArray &display)
{
    QByteArray path = display;
    // A relative name lives in the runtime directory, so wayland-0 becomes
    // $XDG_RUNTIME_DIR/wayland-0. Only its existence is checked, not a connection.
    if (!path.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty())
            return false;
        path = runtime + '/' + display;
    }
    return QFileInfo(QString::fromLocal8Bit(path)).exists();
}
} // namespace

bool graphicalSessionReachable()
{
    // Any platform named here is taken as reachable without a check.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (!wayland.isEmpty() && waylandReachable(wayland))
        return true;
    const QByteArray x11 = qgetenv("DISPLAY");
    return !x11.isEmpty() && x11Reachable(x11);
}

int refuseWindowWithoutGraphicalSession()
{
    std::fputs("lumora: the window needs a graphical session, and none could be reached.\n"
               "The commands work without one, for example:\n"
               "  lumora get URL       save the pictures of a web site\n"
               "  lumora searches      list the searches\n"
               "  lumora --help        every command\n",
               stderr);
    return 2;
}
