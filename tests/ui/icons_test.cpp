#include "ui/icons.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// Count of pixels that are not transparent.
int paintedPixels(const QIcon &icon)
{
    const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0;
    return count;
}

// Without a desktop session the theme is empty, so each of our own drawings
// must be there and render; the theme lookups must answer for every number.
TEST(Icons, EveryFallbackDrawingRenders)
{
    QStringList names = {QStringLiteral("lumora"), QStringLiteral("basket"), QStringLiteral("basket-busy"),
                         QStringLiteral("substrings-marker")};
    for (int icon = 0; icon <= 3; ++icon)
        names.append(QStringLiteral("status-%1").arg(icon));
    for (int icon : {8, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20})
        names.append(QStringLiteral("history-%1").arg(icon));
    for (int icon = 0; icon <= 2; ++icon)
        names.append(QStringLiteral("viewer-%1").arg(icon));

    QSet<QByteArray> drawings;
    for (const QString &name : names) {
        const QIcon icon(QStringLiteral(":/icons/%1.svg").arg(name));
        EXPECT_GT(paintedPixels(icon), 40) << name.toStdString();
        const QImage image = icon.pixmap(16, 16).toImage();
        drawings.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(drawings.size(), names.size()) << "two icons share one drawing";

    EXPECT_FALSE(appIcon().isNull());
    EXPECT_FALSE(basketImage().isNull());
    EXPECT_GT(paintedPixels(basketBusyImage()), 0);
    EXPECT_GT(paintedPixels(substringsMarkerImage()), 0);
    for (int icon = 0; icon <= 3; ++icon)
        EXPECT_GT(paintedPixels(statusImage(icon)), 0) << icon;
    for (int icon : {8, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20})
        EXPECT_GT(paintedPixels(searchHistoryImage(icon)), 0) << icon;
    for (int icon = 0; icon <= 3; ++icon)
        EXPECT_GT(paintedPixels(viewerToolImage(icon)), 0) << icon;
    EXPECT_TRUE(viewerToolImage(4).isNull());
    EXPECT_TRUE(statusImage(4).isNull());
    EXPECT_TRUE(searchHistoryImage(9).isNull());
    EXPECT_TRUE(searchHistoryImage(11).isNull());
    EXPECT_TRUE(searchHistoryImage(21).isNull());
}

// The mean lightness of the painted pixels, 0 to 255.
int inkLightness(const QIcon &icon)
{
    const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    qint64 sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 200) {
                sum += QColor(image.pixel(x, y)).lightness();
                ++count;
            }
    return count ? int(sum / count) : -1;
}

// The pan tool's arrows are nothing but ink: on a dark palette they must
// come out light, on a light one dark.
TEST(Icons, InkFollowsThePalette)
{
    const QPalette before = QGuiApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    QGuiApplication::setPalette(dark);
    const int onDark = inkLightness(viewerToolImage(0));
    QPalette light = before;
    light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
    light.setColor(QPalette::WindowText, QColor(0x10, 0x10, 0x10));
    QGuiApplication::setPalette(light);
    const int onLight = inkLightness(viewerToolImage(0));
    QGuiApplication::setPalette(before);
    EXPECT_GT(onDark, 180);
    EXPECT_LT(onLight, 80);
    // The drawings' own colours stay: the zoom glass keeps its blue cross.
    EXPECT_GT(paintedPixels(viewerToolImage(1)), 40);
}

// A disabled tool button looks disabled: the coloured drawings (continue,
// stop) lose their colour, as the inked ones take the disabled ink.
TEST(Icons, DisabledColouredToolImagesLoseTheirColour)
{
    for (int icon : {1, 2}) {
        const QImage normal = toolImage(icon).pixmap(32, 32, QIcon::Normal).toImage();
        const QImage disabled = toolImage(icon).pixmap(32, 32, QIcon::Disabled).toImage();
        // Inside the disc, away from the white sign.
        const QColor enabledColour = normal.pixelColor(16, 5);
        const QColor disabledColour = disabled.pixelColor(16, 5);
        EXPECT_GT(enabledColour.hsvSaturation(), 120) << icon;
        EXPECT_LT(disabledColour.hsvSaturation(), 40) << icon;
    }
}

} // namespace
