#pragma once

#include <QIcon>
#include <QList>
#include <QStatusBar>
#include <QString>
#include <QTimer>

#include <array>

class SlotGaugeBar;
struct SlotGaugeState;

// The main window's status bar (`StatusBar1`): twelve fixed-width panels.
// Panel 0 is drawn here with the status icon and text, panel 1 holds the
// counters, panels 2 to 9 lie under the eight slot gauges, panel 10 the
// speed and panel 11 the times.
class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    static constexpr int kPanelCount = 12;
    static constexpr int kSlotCount = 8;
    static constexpr int kDesignHeight = 22;
    static constexpr int kCountersPanel = 1;
    static constexpr int kSpeedPanel = 10;
    static constexpr int kTimesPanel = 11;

    explicit StatusBar(QWidget *parent = nullptr);
    ~StatusBar() override;

    int panelWidth(int panel) const;
    // The panel's box in the bar's coordinates; panels stand side by side
    // from the left edge without gaps.
    QRect panelRect(int panel) const;
    QString panelText(int panel) const;
    // What hovering at pos shows: the whole status text over panel 0 (the
    // end of a search tells more there than 150 pixels hold), else nothing.
    QString toolTipAt(const QPoint &pos) const;

    QString statusText() const { return m_statusText; }
    QIcon statusIcon() const { return m_statusIcon; }

    // Slot 1 to 8; nullptr for other numbers.
    SlotGaugeBar *gauge(int slot) const;

public Q_SLOTS:
    // Text of a plain panel (1, 10, 11 ...); panel 0 is set by setStatus.
    void setPanelText(int panel, const QString &text);
    // Panel 0: icon at its top left corner, text 20 pixels right of it.
    void setStatus(const QIcon &icon, const QString &text);
    // Shows a slot's gauge as the fetch slots report it: visible or hidden,
    // fore colour, progress, and its hint as the tool tip. Slot numbers
    // outside 1 to 8 do nothing. Showing and hiding take effect at the
    // bar's repaint pace: a crawl turns gauges on and off for every request,
    // and each turn makes the whole window lay out and hit-test again.
    void showSlotGauge(int slot, const SlotGaugeState &gauge);
    void hideSlotGauges();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void placeGauges();
    // Repaints now, or at the end of the current pace interval when the bar
    // was repainted within it: a crawl changes these panels thousands of
    // times a second, and no one reads them faster than this.
    void repaintPaced();
    void paceIntervalEnded();
    void applyGaugeVisibility();

    std::array<int, kPanelCount> m_widths;
    std::array<QString, kPanelCount> m_texts;
    QList<SlotGaugeBar *> m_gauges;
    QIcon m_statusIcon;
    QString m_statusText;
    std::array<bool, kSlotCount> m_gaugeShown{};
    QTimer m_repaintPace;
    bool m_repaintPending = false;
};
