#include "ui/statusbar.h"

#include "search/controller.h"
#include "ui/slotgaugebar.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <qdrawutil.h>

namespace {
constexpr std::array<int, StatusBar::kPanelCount> kDesignWidths = {150, 138, 30, 30, 30, 30, 30, 30, 30, 30, 50, 50};
constexpr int kStatusPanel = 0;
constexpr int kStatusIconSize = 16;
constexpr int kStatusTextIndent = 20;
constexpr int kStatusTextDrop = 2;
constexpr int kTextPadding = 2;
constexpr int kRepaintPaceMs = 40;
} // namespace

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent)
    , m_widths(kDesignWidths)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    setFixedHeight(kDesignHeight);
    m_repaintPace.setSingleShot(true);
    m_repaintPace.setInterval(kRepaintPaceMs);
    connect(&m_repaintPace, &QTimer::timeout, this, &StatusBar::paceIntervalEnded);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        auto *gauge = new SlotGaugeBar(this);
        gauge->setObjectName(QStringLiteral("Gauge%1").arg(slot));
        gauge->setProgress(0);
        gauge->setEnabled(true);
        gauge->hide();
        m_gauges.append(gauge);
    }
    // The last gauge starts blue; the others take their colour when they are
    // first shown.
    m_gauges.last()->setForeColour(SlotGaugeBar::kBlue);
    for (SlotGaugeBar *gauge : m_gauges)
        gauge->setRepaint([this] { repaintPaced(); });
    placeGauges();
}

StatusBar::~StatusBar() = default;

void StatusBar::placeGauges()
{
    // Gauge n lies over panel n + 1: 4 pixels in from the panel's left edge,
    // 4 down, 6 narrower and 6 lower than the panel and the bar.
    int left = m_widths[0] + m_widths[1] + 4;
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        const int panel = slot + 1;
        if (slot > 1)
            left += m_widths[panel];
        m_gauges[slot - 1]->setGeometry(left, 4, m_widths[panel] - 6, kDesignHeight - 6);
    }
}

int StatusBar::panelWidth(int panel) const
{
    return panel >= 0 && panel < kPanelCount ? m_widths[panel] : 0;
}

QRect StatusBar::panelRect(int panel) const
{
    if (panel < 0 || panel >= kPanelCount)
        return {};
    int left = 0;
    for (int i = 0; i < panel; ++i)
        left += m_widths[i];
    // As in every status bar of the desktop of old, the last panel reaches
    // the right edge: the times it shows are wider than its designed width.
    const int width = panel == kPanelCount - 1 ? qMax(m_widths[panel], this->width() - left) : m_widths[panel];
    return QRect(left, 0, width, height());
}

QString StatusBar::panelText(int panel) const
{
    return panel >= 0 && panel < kPanelCount ? m_texts[panel] : QString();
}

SlotGaugeBar *StatusBar::gauge(int slot) const
{
    return slot >= 1 && slot <= kSlotCount ? m_gauges[slot - 1] : nullptr;
}

QString StatusBar::toolTipAt(const QPoint &pos) const
{
    return panelRect(kStatusPanel).contains(pos) ? m_statusText : QString();
}

bool StatusBar::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = toolTipAt(help->pos());
        if (!text.isEmpty()) {
            QToolTip::showText(help->globalPos(), text, this, panelRect(kStatusPanel));
            return true;
        }
        QToolTip::hideText();
    }
    return QStatusBar::event(event);
}

void StatusBar::setPanelText(int panel, const QString &text)
{
    if (panel <= kStatusPanel || panel >= kPanelCount || m_texts[panel] == text)
        return;
    m_texts[panel] = text;
    repaintPaced();
}

void StatusBar::setStatus(const QIcon &icon, const QString &text)
{
    if (text == m_statusText && icon.cacheKey() == m_statusIcon.cacheKey())
        return;
    m_statusIcon = icon;
    m_statusText = text;
    repaintPaced();
}

void StatusBar::repaintPaced()
{
    if (m_repaintPace.isActive()) {
        m_repaintPending = true;
        return;
    }
    // The bar's repaint takes its gauges along.
    applyGaugeVisibility();
    update();
    m_repaintPace.start();
}

void StatusBar::paceIntervalEnded()
{
    if (!m_repaintPending)
        return;
    m_repaintPending = false;
    applyGaugeVisibility();
    update();
    m_repaintPace.start();
}

void StatusBar::showSlotGauge(int slot, const SlotGaugeState &gauge)
{
    SlotGaugeBar *bar = this->gauge(slot);
    if (!bar)
        return;
    m_gaugeShown[slot - 1] = gauge.visible;
    switch (gauge.colour) {
    case SlotGaugeState::Gray:
        bar->setForeColour(SlotGaugeBar::kGray);
        break;
    case SlotGaugeState::Green:
        bar->setForeColour(SlotGaugeBar::kGreen);
        break;
    case SlotGaugeState::Blue:
        bar->setForeColour(SlotGaugeBar::kBlue);
        break;
    }
    bar->setProgress(gauge.progress);
    // Setting a tool tip sends an event even when it is the same text.
    if (bar->toolTip() != gauge.hint)
        bar->setToolTip(gauge.hint);
    repaintPaced();
}

void StatusBar::hideSlotGauges()
{
    m_gaugeShown.fill(false);
    applyGaugeVisibility();
}

void StatusBar::applyGaugeVisibility()
{
    for (int slot = 1; slot <= kSlotCount; ++slot)
        m_gauges[slot - 1]->setVisible(m_gaugeShown[slot - 1]);
}

void StatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (int panel = 0; panel < kPanelCount; ++panel) {
        const QRect box = panelRect(panel);
        qDrawShadePanel(&painter, box.adjusted(0, 1, -1, -1), palette(), true, 1);
        const QRect inner = box.adjusted(1, 2, -2, -2);
        if (panel == kStatusPanel) {
            // Owner-drawn: the icon at the panel's corner, the text beside it,
            // in the palette's writing colour like the rest of the bar.
            painter.save();
            painter.setClipRect(inner);
            m_statusIcon.paint(&painter, QRect(inner.topLeft(), QSize(kStatusIconSize, kStatusIconSize)));
            painter.setPen(palette().color(QPalette::WindowText));
            const QRect textBox = inner.adjusted(kStatusTextIndent, kStatusTextDrop, 0, 0);
            painter.drawText(textBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_statusText);
            painter.restore();
        } else if (!m_texts[panel].isEmpty()) {
            // Too long a text is cut at the panel's edge, not shortened.
            painter.save();
            painter.setClipRect(inner);
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(inner.adjusted(kTextPadding, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                             m_texts[panel]);
            painter.restore();
        }
    }
}
