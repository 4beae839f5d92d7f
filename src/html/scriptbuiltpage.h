#pragma once

#include <QByteArrayView>

// Whether a page shows signs of being built by its scripts: a SCRIPT or a
// NOSCRIPT tag. Only meaningful for a page that gave nothing to follow
// (almost every page has scripts): such a page, read as served, probably
// puts its pictures and links on screen with them.
bool LooksBuiltByScripts(QByteArrayView page);
