#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// The X connection and the replies of the few X requests the window makes
// itself (what the window manager offers, the browsers' windows), each
// released by its owner.
struct XcbConnectionCloser
{
    void operator()(xcb_connection_t *c) const { xcb_disconnect(c); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbConnectionCloser>;

template <typename Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

inline xcb_atom_t xcbAtom(xcb_connection_t *c, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name);
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}
