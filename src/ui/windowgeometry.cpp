/*
 * Places the main window and the basket by arithmetic on the screen's available area, and turns
 * saved places to and from settings text. Every placement goes through fitOnScreen, which first
 * caps the size and then clamps the corner, so a saved place from a larger or vanished screen
 * still lands wholly on the current one. The text readers reject anything that is not exactly the
 * expected count of comma-separated integers.
 */
#include "ui/windowgeometry.h"

#include <QStringList>

#include <algorithm>

namespace {
// Room left between the basket and the edges of the screen: in a maximised
// main window a scroll bar runs down the right edge and the status bar
// along the bottom, and the basket must not hide either.
constexpr int kBasketRightMargin = 26;
constexpr int kBasketBottomMargin = 32;

// Needs exactly count comma-separated parts, each an integer once trimmed: "10, 20" gives {10, 20}
// for count 2, while "10,20,30" or "10,x" gives nothing.
std::optional<QList<int>> numbers(const QString &text, int count)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != count)
        return std::nullopt;
    QList<int> values;
    for (const QString &part : parts) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        values.append(value);
    }
    return values;
}
} // namespace

QRect fitOnScreen(const QRect &rect, const QRect &available)
{
    // The size is capped before the corner is clamped, so the clamp's upper bound never falls
    // below its lower one. On 0,0 1920x1080, a 400x300 rect at 1800,100 moves left to 1919 - 400 +
    // 1 = 1520.
    QRect fitted(rect.topLeft(), rect.size().boundedTo(available.size()));
    fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() - fitted.height() + 1));
    return fitted;
}

WindowPlace mainWindowPlace(const QRect &available, const QSize &designSize, const std::optional<QRect> &saved,
                            bool savedMaximized, bool windowManager)
{
    WindowPlace place;
    if (saved && saved->isValid()) {
        place.geometry = fitOnScreen(*saved, available);
        place.maximized = savedMaximized;
    } else {
        // A design size larger than the screen is cut down to it before centring.
        QRect centred(QPoint(), designSize.boundedTo(available.size()));
        centred.moveCenter(available.center());
        place.geometry = fitOnScreen(centred, available);
        place.maximized = true;
    }
    // Without a window manager nobody answers the maximise, so the geometry itself is made the
    // whole available area.
    if (place.maximized && !windowManager)
        place.geometry = available;
    return place;
}

QPoint basketPlace(const QSize &basket, const QRect &available, const std::optional<QPoint> &saved)
{
    if (saved)
        return fitOnScreen(QRect(*saved, basket), available).topLeft();
    // The basket's bottom-right pixel goes on this corner: a 100x80 basket on 0,0 1920x1080 gets
    // the corner 1893,1047 and its top-left at 1794,968.
    const QPoint corner = available.bottomRight() - QPoint(kBasketRightMargin, kBasketBottomMargin);
    return fitOnScreen(QRect(corner - QPoint(basket.width() - 1, basket.height() - 1), basket), available).topLeft();
}

double historyShare(int historyWidth, int listWidth)
{
    // Zero or negative widths, as before any exit recorded them, give the first-start share; 200
    // and 800 give 0.2.
    if (historyWidth <= 0 || listWidth <= 0)
        return kHistoryShareAtFirstStart;
    return double(historyWidth) / double(historyWidth + listWidth);
}

std::optional<QRect> rectFromText(const QString &text)
{
    const auto values = numbers(text, 4);
    // Width and height must be positive; a negative left or top is accepted.
    if (!values || (*values)[2] <= 0 || (*values)[3] <= 0)
        return std::nullopt;
    return QRect((*values)[0], (*values)[1], (*values)[2], (*values)[3]);
}

QString textOfRect(const QRect &rect)
{
    return QStringLiteral("%1,%2,%3,%4").arg(rect.left()).arg(rect.top()).arg(rect.width()).arg(rect.height());
}

std::optional<QPoint> pointFromText(const QString &text)
{
    const auto values = numbers(text, 2);
    if (!values)
        return std::nullopt;
    return QPoint((*values)[0], (*values)[1]);
}

QString textOfPoint(const QPoint &point)
{
    return QStringLiteral("%1,%2").arg(point.x()).arg(point.y());
}
