#pragma once

#include "store/runrecord.h"

#include <QIcon>
#include <QList>
#include <QStatusBar>
#include <QString>
#include <QTimer>

#include <array>

class ElidedLabel;
class ProgressPanel;
class QLabel;
class SlotGaugeBar;
struct SlotGaugeState;

// The main window's status bar (`StatusBar1`): the status icon and text at
// the left, taking the room the others leave (cut with "…" and shown whole
// when hovered); at the right the progress and counters, the eight slot
// gauges, the speed and the times. Each part is as wide as what it shows
// and hides while it has nothing to show, or while the bar is too narrow to
// show it beside the status text (the gauges first, then speed, elapsed).
class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    static constexpr int kSlotCount = 8;
    static constexpr int kDesignHeight = 22;

    explicit StatusBar(QWidget *parent = nullptr);
    ~StatusBar() override;

    QString statusText() const { return m_statusText; }
    QIcon statusIcon() const { return m_statusIcon; }
    ElidedLabel *statusLabel() const { return m_statusLabel; }
    ProgressPanel *progressPanel() const { return m_progress; }
    QLabel *speedLabel() const { return m_speed; }
    QLabel *elapsedLabel() const { return m_elapsed; }
    QLabel *remainingLabel() const { return m_remaining; }

    // Slot 1 to 8; nullptr for other numbers.
    SlotGaugeBar *gauge(int slot) const;

public Q_SLOTS:
    void setStatus(const QIcon &icon, const QString &text);
    void showCounts(const SearchCounts &counts);
    // The controller's speed text ("12 k/s"); empty hides it.
    void setSpeedText(const QString &text);
    // Speed and time remaining belong to a run that goes on: once it has
    // stopped or ended they are not shown, whatever they said last.
    void setRunGoesOn(bool on);
    // The controller's times text, "elapsed|remaining"; empty hides them.
    void setTimesText(const QString &text);
    // Shows a slot's gauge as the fetch slots report it: visible or hidden,
    // fore colour, progress, and its hint as the tool tip. Slot numbers
    // outside 1 to 8 do nothing.
    void showSlotGauge(int slot, const SlotGaugeState &gauge);
    void hideSlotGauges();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A crawl changes these thousands of times a second, and each change
    // of a text or a gauge's visibility lays the whole window out again: the
    // widgets take the latest values at most once per pace interval.
    void applyPaced();
    void paceIntervalEnded();
    void applyPending();
    // Shows the parts at the right that fit the room they have.
    void showPartsThatFit();

    ElidedLabel *m_statusLabel = nullptr;
    QLabel *m_statusIconLabel = nullptr;
    ProgressPanel *m_progress = nullptr;
    QLabel *m_speed = nullptr;
    QLabel *m_elapsed = nullptr;
    QLabel *m_remaining = nullptr;
    QList<SlotGaugeBar *> m_gauges;
    QWidget *m_gaugeRow = nullptr;
    QWidget *m_partsRow = nullptr; // the parts' row, cut at its right edge when still too narrow

    QIcon m_statusIcon;
    qint64 m_shownIconKey = -1;
    QString m_statusText;
    SearchCounts m_counts;
    QString m_speedText;
    QString m_timesText;
    std::array<bool, kSlotCount> m_gaugeShown{};
    QTimer m_pace;
    bool m_pending = false;
    bool m_runGoesOn = true;
    // What the speed and elapsed time would show, room allowing.
    bool m_speedWanted = false;
    bool m_elapsedWanted = false;
};
