#include "ui/statusbar.h"

#include "search/steps/slotgaugestate.h"
#include "ui/elidedlabel.h"
#include "ui/progresspanel.h"
#include "ui/slotgaugebar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>
#include <functional>

namespace {
constexpr int kStatusIconSize = 16;
constexpr int kGaugeWidth = 24;
constexpr int kGaugeHeight = 14;
constexpr int kPaceMs = 40;
// The status text keeps at least the room it always had, whatever the
// parts at the right want.
constexpr int kLeastStatusWidth = 150;
constexpr int kPartSpacing = 8;
constexpr int kGaugeSpacing = 2;

// Holds a row at its own width and cuts it at the right edge when there is
// less room: squeezed by a layout, its labels would be drawn over each other.
class ClippedRow : public QWidget
{
public:
    ClippedRow(QWidget *row, QWidget *parent, std::function<void()> resized)
        : QWidget(parent)
        , m_row(row)
        , m_resized(std::move(resized))
    {
        row->setParent(this);
        row->installEventFilter(this);
        setMinimumWidth(1);
    }

    QSize sizeHint() const override { return m_row->sizeHint(); }
    QSize minimumSizeHint() const override { return QSize(1, m_row->minimumSizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        placeRow();
        m_resized();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A label's new text changes what the row wants.
        if (watched == m_row && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            placeRow();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void placeRow() { m_row->setGeometry(0, 0, qMax(width(), m_row->sizeHint().width()), height()); }

    QWidget *m_row;
    std::function<void()> m_resized;
};

QLabel *label(QWidget *parent, const char *name, const QString &toolTip)
{
    auto *shown = new QLabel(parent);
    shown->setObjectName(QString::fromLatin1(name));
    shown->setToolTip(toolTip);
    shown->hide();
    return shown;
}
} // namespace

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    // The design's height, or what a larger font needs for a label to show
    // whole (a label wants a pixel or so more than the font's height).
    const QLabel probe(QStringLiteral("Elapsed 00:00:00"), this);
    setFixedHeight(std::max(kDesignHeight, probe.minimumSizeHint().height() + 5));
    m_pace.setSingleShot(true);
    m_pace.setInterval(kPaceMs);
    connect(&m_pace, &QTimer::timeout, this, &StatusBar::paceIntervalEnded);

    m_statusIconLabel = new QLabel(this);
    m_statusIconLabel->setObjectName(QStringLiteral("StatusIcon"));
    m_statusIconLabel->setFixedSize(kStatusIconSize, kStatusIconSize);
    m_statusIconLabel->hide();
    addWidget(m_statusIconLabel);
    m_statusLabel = new ElidedLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("StatusText"));
    m_statusLabel->setMinimumWidth(kLeastStatusWidth);
    // Its width and the parts' row's are the room the parts share out.
    m_statusLabel->installEventFilter(this);
    addWidget(m_statusLabel, 1);

    // The parts at the right, in one row that a narrow window cuts at its
    // right edge rather than growing to hold them all.
    auto *parts = new QWidget;
    parts->setObjectName(QStringLiteral("ProgressParts"));
    auto *partsRow = new QHBoxLayout(parts);
    partsRow->setContentsMargins(0, 0, 0, 0);
    partsRow->setSpacing(kPartSpacing);

    m_progress = new ProgressPanel(parts);
    partsRow->addWidget(m_progress);

    auto *gauges = new QWidget(parts);
    m_gaugeRow = gauges;
    gauges->setObjectName(QStringLiteral("SlotGauges"));
    auto *row = new QHBoxLayout(gauges);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kGaugeSpacing);
    for (int slot = 1; slot <= kSlotCount; ++slot) {
        auto *gauge = new SlotGaugeBar(gauges);
        gauge->setObjectName(QStringLiteral("Gauge%1").arg(slot));
        gauge->setFixedSize(kGaugeWidth, kGaugeHeight);
        gauge->setProgress(0);
        gauge->hide();
        row->addWidget(gauge);
        m_gauges.append(gauge);
    }
    // The last gauge starts blue; the others take their colour when they are
    // first shown.
    m_gauges.last()->setForeColour(SlotGaugeBar::kBlue);
    partsRow->addWidget(gauges);

    m_speed = label(parts, "SpeedText", QStringLiteral("Download speed: kilobytes received in the last second"));
    m_elapsed = label(parts, "ElapsedTime", QStringLiteral("How long the search has run"));
    m_remaining = label(parts, "RemainingTime",
                        QStringLiteral("About how long the addresses waiting will take, at the pace so far"));
    for (QLabel *shown : {m_speed, m_elapsed, m_remaining})
        partsRow->addWidget(shown);
    m_partsRow = new ClippedRow(parts, this, [this] { showPartsThatFit(); });
    addPermanentWidget(m_partsRow);

    for (SlotGaugeBar *gauge : m_gauges)
        gauge->setRepaint([this] { applyPaced(); });
}

StatusBar::~StatusBar() = default;

SlotGaugeBar *StatusBar::gauge(int slot) const
{
    return slot >= 1 && slot <= kSlotCount ? m_gauges[slot - 1] : nullptr;
}

void StatusBar::setStatus(const QIcon &icon, const QString &text)
{
    if (text == m_statusText && icon.cacheKey() == m_statusIcon.cacheKey())
        return;
    m_statusIcon = icon;
    m_statusText = text;
    applyPaced();
}

void StatusBar::showCounts(const SearchCounts &counts)
{
    if (counts == m_counts)
        return;
    m_counts = counts;
    applyPaced();
}

void StatusBar::setSpeedText(const QString &text)
{
    if (text == m_speedText)
        return;
    m_speedText = text;
    applyPaced();
}

void StatusBar::setRunGoesOn(bool on)
{
    if (on == m_runGoesOn)
        return;
    m_runGoesOn = on;
    applyPaced();
}

void StatusBar::setTimesText(const QString &text)
{
    if (text == m_timesText)
        return;
    m_timesText = text;
    applyPaced();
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
    applyPaced();
}

void StatusBar::hideSlotGauges()
{
    m_gaugeShown.fill(false);
    applyPending();
}

void StatusBar::applyPaced()
{
    if (m_pace.isActive()) {
        m_pending = true;
        return;
    }
    applyPending();
    m_pace.start();
}

void StatusBar::paceIntervalEnded()
{
    if (!m_pending)
        return;
    m_pending = false;
    applyPending();
    m_pace.start();
}

void StatusBar::applyPending()
{
    // A new pixmap lays the bar out again: only when the icon changed.
    if (m_statusIcon.cacheKey() != m_shownIconKey) {
        m_shownIconKey = m_statusIcon.cacheKey();
        m_statusIconLabel->setPixmap(m_statusIcon.pixmap(kStatusIconSize, kStatusIconSize));
        m_statusIconLabel->setVisible(!m_statusIcon.isNull());
    }
    m_statusLabel->setText(m_statusText);
    m_progress->showCounts(m_counts);

    m_speed->setText(m_speedText.isEmpty() ? QString() : QStringLiteral("Speed %1").arg(m_speedText));
    m_speedWanted = m_runGoesOn && !m_speedText.isEmpty();
    const QStringList times = m_timesText.split(QLatin1Char('|'));
    const QString elapsed = m_timesText.isEmpty() ? QString() : times.value(0);
    const QString remaining = times.value(1);
    m_elapsed->setText(QStringLiteral("Elapsed %1").arg(elapsed));
    m_elapsedWanted = !elapsed.isEmpty();
    m_remaining->setText(QStringLiteral("Remaining %1").arg(remaining));
    // Nothing waits: nothing remains, whatever the estimate said last.
    m_remaining->setVisible(m_runGoesOn && !remaining.isEmpty()
                            && m_counts.pagesWaiting + m_counts.picturesWaiting > 0);

    for (int slot = 1; slot <= kSlotCount; ++slot)
        m_gauges[slot - 1]->setVisible(m_gaugeShown[slot - 1]);
    for (SlotGaugeBar *gauge : m_gauges)
        gauge->update();
    showPartsThatFit();
}

bool StatusBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_statusLabel && event->type() == QEvent::Resize && m_partsRow)
        showPartsThatFit();
    return QStatusBar::eventFilter(watched, event);
}

void StatusBar::showPartsThatFit()
{
    // A narrow bar or a large font leaves the parts at the right less room
    // than they want beside the status text's least: the ones least needed
    // give theirs up, the slot gauges (the counters tell the progress), then
    // the speed, then the time elapsed. The counters and the time remaining
    // stay. The room is what the two share, however the layout splits it
    // now, so the choice does not change with the split it brings about.
    const int room = m_partsRow->width() + m_statusLabel->width() - kLeastStatusWidth;
    m_progress->layout()->invalidate();
    const int gauges = int(std::count(m_gaugeShown.begin(), m_gaugeShown.end(), true));
    struct Part
    {
        QWidget *widget;
        bool wanted;
        int width;
    };
    std::array<Part, 5> parts{{
        {m_gaugeRow, gauges > 0, gauges * kGaugeWidth + qMax(0, gauges - 1) * kGaugeSpacing},
        {m_speed, m_speedWanted, m_speed->sizeHint().width()},
        {m_elapsed, m_elapsedWanted, m_elapsed->sizeHint().width()},
        {m_progress, !m_progress->isHidden(), m_progress->sizeHint().width()},
        {m_remaining, !m_remaining->isHidden(), m_remaining->sizeHint().width()},
    }};
    const auto wantedWidth = [&] {
        int width = 0;
        int shown = 0;
        for (const Part &part : parts)
            if (part.wanted) {
                width += part.width;
                ++shown;
            }
        return width + qMax(0, shown - 1) * kPartSpacing;
    };
    // The first three are the ones that may give way, in that order; one
    // that gave way before a wider one did is taken back if it fits after
    // all, the more needed first.
    int dropped = 0;
    std::array<bool, 3> wanted{};
    for (int part = 0; part < 3; ++part)
        wanted[part] = parts[part].wanted;
    for (; dropped < 3 && wantedWidth() > room; ++dropped)
        parts[dropped].wanted = false;
    for (int part = dropped - 2; part >= 0; --part) {
        parts[part].wanted = wanted[part];
        if (wantedWidth() > room)
            parts[part].wanted = false;
    }
    for (int part = 0; part < 3; ++part)
        if (parts[part].widget->isHidden() == parts[part].wanted)
            parts[part].widget->setVisible(parts[part].wanted);
}
