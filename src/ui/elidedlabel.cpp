/*
 * Draws one line of text, cut with a trailing ellipsis to fit the frame's contents rectangle. The
 * whole text is the tool tip only while the text is cut. Both setText and each resize check the
 * cut again, so the tip follows new text and new room.
 */
#include "ui/elidedlabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

namespace {
// As narrow as a label may get: a few letters and the ellipsis.
constexpr int kShortestTextWidth = 40;
} // namespace

ElidedLabel::ElidedLabel(QWidget *parent)
    : QFrame(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateToolTip();
    updateGeometry();
    update();
}

bool ElidedLabel::isElided() const
{
    // Measures the full text against the room inside the frame. For example, text 120 pixels wide
    // in a contents rectangle 100 pixels wide counts as cut.
    return fontMetrics().horizontalAdvance(m_text) > contentsRect().width();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    return QSize(metrics.horizontalAdvance(m_text), metrics.height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Layouts may shrink the label to 40 pixels, or to the text's own width when that is shorter.
    return QSize(std::min(kShortestTextWidth, sizeHint().width()), fontMetrics().height());
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect box = contentsRect();
    const QString shown = fontMetrics().elidedText(m_text, Qt::ElideRight, box.width());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::updateToolTip()
{
    const QString tip = isElided() ? m_text : QString();
    // Setting a tool tip sends an event even when it is the same text.
    if (toolTip() != tip)
        setToolTip(tip);
}
