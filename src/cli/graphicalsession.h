#pragma once

// Whether the window could open: Qt ends the program with an abort when its
// platform plugin finds no display, so the command line looks first. True
// when QT_QPA_PLATFORM names a platform (the user chose one), when
// WAYLAND_DISPLAY names a socket that exists, or when DISPLAY names a local
// X server that accepts a connection (a remote one, host:N, is left to Qt).
bool graphicalSessionReachable();

// Says that the window needs a graphical session and how to use the
// commands instead; the exit status of wrong usage (2).
int refuseWindowWithoutGraphicalSession();
