#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// Where the main window and the basket go, as plain arithmetic on the
// screen's available area (device-independent pixels, so the same rules hold
// at any scale), apart from the windows that follow them.

// Where the main window opens and whether it is maximised.
struct WindowPlace
{
    QRect geometry;
    bool maximized = false;

    bool operator==(const WindowPlace &) const = default;
};

// A rectangle made to fit on the available area: no larger than it, moved
// onto it where it stood partly or wholly outside (a screen that shrank or
// went away since).
QRect fitOnScreen(const QRect &rect, const QRect &available);

// The first start opens maximised at the design size's place; later starts
// take the saved place. Without a window manager a maximise does nothing, so
// a maximised window takes the whole available area itself.
WindowPlace mainWindowPlace(const QRect &available, const QSize &designSize, const std::optional<QRect> &saved,
                            bool savedMaximized, bool windowManager);

// The basket's place: where the user left it, brought back onto the screen;
// at first near the bottom-right corner of the available area, where it
// covers no window's menu or title bar.
QPoint basketPlace(const QSize &basket, const QRect &available, const std::optional<QPoint> &saved);

// The history tree's share of the dock site's width: the share the user
// left it (history and list widths recorded at the last exit), else a narrow
// column, so the gallery has most of the room.
constexpr double kHistoryShareAtFirstStart = 0.2;
double historyShare(int historyWidth, int listWidth);

// The saved places as the settings keep them: "left,top,width,height" and
// "left,top"; nothing for an empty or damaged text.
std::optional<QRect> rectFromText(const QString &text);
QString textOfRect(const QRect &rect);
std::optional<QPoint> pointFromText(const QString &text);
QString textOfPoint(const QPoint &point);
