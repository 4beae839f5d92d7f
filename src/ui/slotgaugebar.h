#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

// One fetch slot's progress gauge: a sunken box filled from the left in its
// fore colour, range 0 to 100. Painted here rather than by the style, so the
// fore colour shows the same under every desktop theme.
class SlotGaugeBar : public QWidget
{
    Q_OBJECT

public:
    static inline const QColor kGray = QColor(0x80, 0x80, 0x80);
    static inline const QColor kGreen = QColor(0x00, 0x80, 0x00);
    static inline const QColor kBlue = QColor(0x00, 0x00, 0xff);

    explicit SlotGaugeBar(QWidget *parent = nullptr);

    int minimum() const { return 0; }
    int maximum() const { return 100; }
    int progress() const { return m_progress; }
    // Clamped to the range.
    void setProgress(int progress);
    QColor foreColour() const { return m_foreColour; }
    void setForeColour(const QColor &colour);
    // How a change is brought to the screen; by default the gauge repaints
    // itself. A bar that paces its repaints hands in its own.
    void setRepaint(std::function<void()> repaint) { m_repaint = std::move(repaint); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_progress = 0;
    QColor m_foreColour = kGreen;
    std::function<void()> m_repaint;
};
