#pragma once

#include <QIcon>

// The program's pictures. Each one is asked of the desktop's icon theme
// first; without a desktop session the theme is empty, so every icon has a
// drawing of our own in the resources as its fallback.
QIcon appIcon();
// The status line's icons: 0 idle or done, 1 connecting, 2 downloading,
// 3 analysing a page. Other numbers give a null icon.
QIcon statusImage(int icon);
// The search history icons: 8 the root "My Search", 10 the root "Deleted",
// and the searches' 12 to 20 (12 + 3 x mode + state). Other numbers give a
// null icon.
QIcon searchHistoryImage(int icon);
// The tool bar's pictures 0 to 7, in the order of its buttons: start,
// continue, stop, options, full screen, best fit, thumbnails, list. Other
// numbers give a null icon.
QIcon toolImage(int index);
// The Picture window's tool bar: 0 ordinary mouse, 1 zoom, 2 original size,
// 3 fit. Other numbers give a null icon.
QIcon viewerToolImage(int index);
// The substrings indicator's faces: substrings set, or none.
QIcon substringsFace(bool on);
// The face of the basket window.
QIcon basketImage();
// The basket's face while a search runs, and its substrings marker.
QIcon basketBusyImage();
QIcon substringsMarkerImage();
