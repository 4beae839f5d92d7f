#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdio>

class Controller;

// What a running search shows while it runs. Bar: one live line, redrawn
// in place and fitted to the terminal's width: counters as
// pages:pictures->saved:failed, speed, elapsed|remaining, the busy slots and
// the status text. Lines: a plain line at most once a second, when the
// counters changed, for a pipe or a log. None: nothing (warnings and the
// result are printed elsewhere).
class ProgressView : public QObject
{
    Q_OBJECT

public:
    enum class Mode
    {
        Bar,
        Lines,
        None
    };

    ProgressView(Controller &controller, Mode mode, std::FILE *out, QObject *parent = nullptr);

    // Bar on a terminal, lines elsewhere.
    static Mode defaultFor(std::FILE *out);
    // Clears a live line so that another text can be printed.
    void clearLine();
    // The last lines when the run is over.
    void finish();

    // The parts of the live line fitted to width characters: the status
    // text is shortened in its middle first, then the slots, the times and
    // the speed are left out; the counters stay. A width of 0 or less fits
    // everything.
    static QString fitLine(const QString &counters, const QString &speed, const QString &times,
                           const QString &busySlots, const QString &status, int width);

private:
    QString slotsText() const;
    void redraw();
    // Redraws at most ten times a second: a fast crawl changes the counters far more often.
    void redrawSoon();
    void printLine();

    Controller &m_controller;
    Mode m_mode;
    std::FILE *m_out;
    QString m_counters;
    QString m_speed;
    QString m_times;
    QString m_status;
    QString m_lastPrinted;
    bool m_lineShown = false;
    QElapsedTimer m_sinceRedraw;
    QTimer m_everySecond;
};
