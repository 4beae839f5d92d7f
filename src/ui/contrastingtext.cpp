/*
 * Picks black or white text by computing the background's WCAG relative luminance and comparing it
 * with the point where both give equal contrast.
 */
#include "ui/contrastingtext.h"

#include <cmath>

namespace {
double linear(double channel)
{
    // The sRGB transfer curve: dark channel values are scaled linearly, and the rest follow the
    // 2.4 power.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// (L + 0.05) / 0.05 against black equals 1.05 / (L + 0.05) against white here.
constexpr double kEqualContrast = 0.1791;
} // namespace

double relativeLuminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

QColor contrastingTextColour(const QColor &background)
{
    return relativeLuminance(background) < kEqualContrast ? QColor(Qt::white) : QColor(Qt::black);
}
