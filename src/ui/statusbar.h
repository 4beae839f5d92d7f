#pragma once

#include <QIcon>
#include <QList>
#include <QStatusBar>
#include <QString>

#include <array>

class SlotGaugeBar;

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

    QString statusText() const { return m_statusText; }
    QIcon statusIcon() const { return m_statusIcon; }

    // Slot 1 to 8; nullptr for other numbers.
    SlotGaugeBar *gauge(int slot) const;

public Q_SLOTS:
    // Text of a plain panel (1, 10, 11 ...); panel 0 is set by setStatus.
    void setPanelText(int panel, const QString &text);
    // Panel 0: icon at its top left corner, text 20 pixels right of it.
    void setStatus(const QIcon &icon, const QString &text);
    // Shows or hides a slot's gauge (other slot numbers do nothing). Hiding
    // also sets its progress to 0. Gray while the slot waits, green
    // otherwise. The hint becomes the gauge's tool tip when hints are on.
    void setSlotGauge(int slot, bool waiting, bool visible, const QString &hint, bool hintsOn = true);
    // Progress of a slot's gauge in the given fore colour (blue while data
    // arrives, gray while a page's links are queued).
    void setSlotProgress(int slot, int progress, const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void placeGauges();

    std::array<int, kPanelCount> m_widths;
    std::array<QString, kPanelCount> m_texts;
    QList<SlotGaugeBar *> m_gauges;
    QIcon m_statusIcon;
    QString m_statusText;
};
