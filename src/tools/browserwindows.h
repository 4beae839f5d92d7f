#pragma once

#include "platform/browsersession.h"

#include <QList>
#include <QString>
#include <QStringList>

// A top-level window of the desktop as the window manager lists it.
struct DesktopWindow
{
    QString title;
    QString windowClass; // WM_CLASS: instance and class, joined by '.'

    bool operator==(const DesktopWindow &) const = default;
};

// The top-level windows of an X11 desktop, the active one first, then the
// others from the top of the stack down. Empty without X11 (Wayland, no
// display, tests): there no program may look at another's windows.
QList<DesktopWindow> desktopWindowsFrontToBack();

// Whether a window is one of Firefox's, or of a Chromium-family browser.
bool isFirefoxWindow(const DesktopWindow &window);
bool isChromiumWindow(const DesktopWindow &window);

// What the browsers' session files say they show.
struct BrowserSessions
{
    QList<BrowserTab> firefoxTabs; // the selected tab of each window
    QList<ChromiumSession> chromium; // the newest first
};
BrowserSessions readBrowserSessions(const QString &home);

// The addresses the browser windows show, front to back, as far as their
// session files tell: a window's title names its page; a Chromium window
// whose page has no title yet in the file is taken, when it is the front
// Chromium window, as the one the session was active in last.
QStringList addressesOfBrowserWindows(const QList<DesktopWindow> &frontToBack, const BrowserSessions &sessions);

// `findBrowserAddresses`: what the browsers in front show now, the front
// one first; empty when no browser window's address can be found.
QStringList findBrowserAddresses();
