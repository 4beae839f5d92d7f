#pragma once

#include <QByteArrayView>

// Whether a page shows signs of being built by its scripts: a SCRIPT or a
// NOSCRIPT tag, and no link of its own (an A tag). Only meaningful for a
// page that gave nothing to follow (almost every page has scripts): such a
// page, read as served, probably puts its pictures and links on screen with
// them. A page with links that gave nothing was read on the last level,
// where links are not followed, or its links were all filtered.
bool looksBuiltByScripts(QByteArrayView page);
