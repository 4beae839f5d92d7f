#include "ui/contrastingtext.h"
#include "ui/elidedlabel.h"
#include "ui/statusbar.h"

#include <QImage>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

// Black or white by relative luminance: white below 0.179, where both give
// the same contrast ratio.
TEST(ContrastingText, BlackOrWhiteByRelativeLuminance)
{
    const std::pair<QColor, QColor> cases[] = {
        {Qt::black, Qt::white},
        {Qt::white, Qt::black},
        {QColor(0xD0, 0xEF, 0xEF), Qt::black}, // the thumbnails' name chip
        {QColor(0x75, 0x75, 0x75), Qt::white}, // luminance 0.178
        {QColor(0x76, 0x76, 0x76), Qt::black}, // luminance 0.181
        {QColor(0x00, 0x00, 0xFF), Qt::white},
        {QColor(0xFF, 0x00, 0x00), Qt::black}, // 0.213
        {QColor(0x00, 0x80, 0x00), Qt::white}, // 0.154
        {QColor(0xFF, 0xFF, 0x00), Qt::black},
        {QColor(0x3A, 0x7B, 0xD5), Qt::black}, // the type chips: 0.199
        {QColor(0x8A, 0x4F, 0xB8), Qt::white}, // 0.127
        {QColor(0x2A, 0x2A, 0x2A), Qt::white}, // a dark theme's window
    };
    for (const auto &[background, text] : cases)
        EXPECT_EQ(contrastingTextColour(background), text) << background.name().toStdString();
}

QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::WindowText, QColor(0xF0, 0xD0, 0x40));
    dark.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    dark.setColor(QPalette::Text, QColor(0x40, 0xE0, 0xF0));
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, QColor(0xF0, 0xD0, 0x40));
    return dark;
}

// Pixels of exactly one colour inside a rectangle of an image.
int pixelsOf(const QImage &image, const QRect &area, const QColor &colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += QColor(image.pixel(x, y)) == colour;
    return count;
}

// In a dark theme the status text is written in the palette's window text,
// not in black on the dark bar.
TEST(ThemeColours, TheStatusTextTakesThePalettesWindowText)
{
    StatusBar bar;
    bar.setPalette(darkPalette());
    bar.resize(700, StatusBar::kDesignHeight);
    bar.setStatus(QIcon(), QStringLiteral("MMMM WWWW"));
    const QImage drawn = bar.grab().toImage();
    const QRect panel = bar.statusLabel()->geometry();
    ASSERT_FALSE(panel.isEmpty());
    EXPECT_GT(pixelsOf(drawn, panel, darkPalette().color(QPalette::WindowText)), 0);
    EXPECT_EQ(pixelsOf(drawn, panel, Qt::black), 0);
}

} // namespace
