#pragma once

#include <QColor>

// Black or white, whichever stands out more against background: white on a
// background whose relative luminance (sRGB, as the web's contrast rules
// define it) is below 0.179, where both give the same contrast ratio, and
// black from there up.
QColor contrastingTextColour(const QColor &background);

// The relative luminance of a colour, from 0 (black) to 1 (white).
double relativeLuminance(const QColor &colour);
