/*
 * Paints a sunken bar filled from the left in proportion to its progress, repainting through a set
 * callback or, without one, through update().
 */
#include "ui/slotgaugebar.h"

#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>

SlotGaugeBar::SlotGaugeBar(QWidget *parent)
    : QWidget(parent)
{ }

void SlotGaugeBar::setProgress(int progress)
{
    // Out-of-range values are clamped; an unchanged value paints nothing.
    progress = std::clamp(progress, minimum(), maximum());
    if (progress == m_progress)
        return;
    m_progress = progress;
    m_repaint ? m_repaint() : update();
}

void SlotGaugeBar::setForeColour(const QColor &colour)
{
    if (colour == m_foreColour)
        return;
    m_foreColour = colour;
    m_repaint ? m_repaint() : update();
}

void SlotGaugeBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect box = rect();
    painter.fillRect(box, palette().color(QPalette::Base));
    qDrawShadePanel(&painter, box, palette(), true, 1);
    const QRect inner = box.adjusted(1, 1, -1, -1);
    // A 100-pixel-wide box leaves 98 inside the frame: progress 50 of 100 fills 49 pixels.
    const int filled = inner.width() * m_progress / maximum();
    if (filled > 0)
        painter.fillRect(QRect(inner.left(), inner.top(), filled, inner.height()), m_foreColour);
}
