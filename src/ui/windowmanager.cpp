#include "ui/windowmanager.h"

#include "ui/xcbhandles.h"

#include <QGuiApplication>

bool windowManagerRuns()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    XcbConnection connection(xcb_connect(nullptr, nullptr));
    xcb_connection_t *c = connection.get();
    if (xcb_connection_has_error(c))
        return true;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return true;
    // An EWMH window manager names its check window on the root window; the
    // atom alone may outlive a window manager that has gone.
    const xcb_atom_t check = xcbAtom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return false;
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1);
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, nullptr), &std::free);
    return reply && xcb_get_property_value_length(reply.get()) >= int(sizeof(xcb_window_t));
}
