/*
 * Finds the web addresses that browser windows on an X11 desktop show. desktopWindowsFrontToBack
 * opens its own XCB connection, orders the top-level windows with the active one first and reads
 * each one's title and class. readBrowserSessions reads the session files under the home folder,
 * and addressesOfBrowserWindows matches each browser window's title against the tabs those files
 * list. findBrowserAddresses runs these in that order and skips the session files when no window
 * is found.
 */
#include "tools/browserwindows.h"

#include "html/substrings.h"
#include "ui/xcbhandles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcBrowsers, "lumora.browsers")

QByteArray property(xcb_connection_t *c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    // Without an atom there is nothing to ask for, so no request is sent.
    if (name == XCB_ATOM_NONE)
        return {};
    // Titles and lists past 64 KB are not a browser's.
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, window, name, type, 0, 16384);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr), &std::free);
    // A failed request gives no reply, and a reply of type none means the window lacks the
    // property; both yield empty bytes.
    if (!reply || reply->type == XCB_ATOM_NONE)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

QList<xcb_window_t> windowList(const QByteArray &bytes)
{
    QList<xcb_window_t> windows;
    const auto *ids = reinterpret_cast<const xcb_window_t *>(bytes.constData());
    // The bytes are read as 32-bit window ids, whole ones only: 10 bytes give 2 windows.
    for (qsizetype i = 0; i < bytes.size() / qsizetype(sizeof(xcb_window_t)); ++i)
        windows.append(ids[i]);
    return windows;
}

// The root's children, bottom to top, for a desktop without a window
// manager that keeps the EWMH lists.
QList<xcb_window_t> rootChildren(xcb_connection_t *c, xcb_window_t root)
{
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    return QList<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}
} // namespace

QList<DesktopWindow> desktopWindowsFrontToBack()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        qCDebug(lcBrowsers) << "no X11 display: browser windows cannot be looked at";
        return {};
    }
    // A connection of its own to the default display, apart from the one the application draws
    // through.
    XcbConnection connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c)) {
        qCDebug(lcBrowsers) << "cannot connect to the X11 display";
        return {};
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return {};
    const xcb_window_t root = screen->root;
    const xcb_atom_t utf8 = xcbAtom(c, "UTF8_STRING");

    QList<xcb_window_t> stack = windowList(property(c, root, xcbAtom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW));
    // Falls back on the root's children when the window manager keeps no stacking list.
    if (stack.isEmpty())
        stack = rootChildren(c, root);
    // Turns bottom-to-top into front-to-back; with stack A, B, C (C on top) and B active, the
    // order becomes B, C, A.
    QList<xcb_window_t> order(stack.rbegin(), stack.rend());
    const QList<xcb_window_t> active = windowList(property(c, root, xcbAtom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW));
    if (!active.isEmpty() && active.constFirst() != XCB_WINDOW_NONE) {
        order.removeAll(active.constFirst());
        order.prepend(active.constFirst());
    }

    const xcb_atom_t netName = xcbAtom(c, "_NET_WM_NAME");
    QList<DesktopWindow> windows;
    for (const xcb_window_t window : std::as_const(order)) {
        const QByteArray windowClass = property(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        // Windows without a WM_CLASS are left out of the list.
        if (windowClass.isEmpty())
            continue;
        QByteArray title = property(c, window, netName, utf8);
        // The UTF-8 _NET_WM_NAME is preferred; the older WM_NAME is read as Latin-1 only when that
        // is empty.
        const QString text = title.isEmpty()
            ? QString::fromLatin1(property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING))
            : QString::fromUtf8(title);
        QList<QByteArray> parts = windowClass.split('\0');
        // WM_CLASS holds NUL-terminated strings, so "xterm\0XTerm\0" splits into two names and an
        // empty tail, which is dropped before joining to "xterm.XTerm".
        while (!parts.isEmpty() && parts.constLast().isEmpty())
            parts.removeLast();
        windows.append({text, QString::fromLatin1(parts.join('.'))});
    }
    return windows;
}

bool isFirefoxWindow(const DesktopWindow &window)
{
    const QString name = window.windowClass.toLower();
    // The class is lowered first, so its case in WM_CLASS does not matter.
    return name.contains(QLatin1String("firefox")) || name.startsWith(QLatin1String("navigator."));
}

bool isChromiumWindow(const DesktopWindow &window)
{
    const QString name = window.windowClass.toLower();
    return name.contains(QLatin1String("chromium")) || name.contains(QLatin1String("chrome"))
        || name.contains(QLatin1String("brave")) || name.contains(QLatin1String("microsoft-edge"));
}

BrowserSessions readBrowserSessions(const QString &home)
{
    BrowserSessions sessions;
    sessions.firefoxTabs = readFirefoxSessions(firefoxSessionFiles(home));
    for (const QString &path : chromiumSessionFiles(home)) {
        QFile file(path);
        // Files that fail to open or are larger than kLongestSession are skipped without a
        // message.
        if (file.open(QIODevice::ReadOnly) && file.size() <= kLongestSession)
            sessions.chromium.append(readChromiumSession(file.readAll()));
    }
    return sessions;
}

QStringList addressesOfBrowserWindows(const QList<DesktopWindow> &frontToBack, const BrowserSessions &sessions)
{
    QList<BrowserTab> chromiumTabs;
    // Tabs of all sessions are pooled, so a title can match a tab from any of them.
    for (const ChromiumSession &session : sessions.chromium)
        chromiumTabs += session.tabs;
    bool chromiumSeen = false;
    QStringList addresses;
    for (const DesktopWindow &window : frontToBack) {
        QString address;
        if (isFirefoxWindow(window)) {
            address = addressForWindowTitle(sessions.firefoxTabs, window.title);
        } else if (isChromiumWindow(window)) {
            address = addressForWindowTitle(chromiumTabs, window.title);
            // Only the front-most window that isChromiumWindow accepts may fall back on the first
            // session's active address; later ones with no title match give nothing.
            if (address.isEmpty() && !chromiumSeen && !sessions.chromium.isEmpty())
                address = sessions.chromium.constFirst().activeAddress;
            chromiumSeen = true;
        }
        // Empty and non-web results are dropped, and a repeated address keeps only its first,
        // front-most place.
        if (isWebAddress(address) && !addresses.contains(address))
            addresses.append(address);
    }
    return addresses;
}

QStringList findBrowserAddresses()
{
    const QList<DesktopWindow> windows = desktopWindowsFrontToBack();
    // With no windows there is nothing to match, so the session files are not read.
    if (windows.isEmpty())
        return {};
    return addressesOfBrowserWindows(windows, readBrowserSessions(QDir::homePath()));
}
