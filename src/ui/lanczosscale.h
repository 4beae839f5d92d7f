#pragma once

#include <QImage>
#include <QRect>

// One region of a picture drawn at a zoom with the Lanczos-3 filter:
// `region` is in the coordinates of the zoomed picture, so only what the
// view shows is computed. The result is `region.size()` pixels, premultiplied
// ARGB; a null picture, zoom or region gives a null image.
QImage lanczosScaledRegion(const QImage &picture, double zoom, const QRect &region);
