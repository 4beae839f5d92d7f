#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdio>

class Controller;

// What a running search shows in a terminal. On a terminal one live line,
// redrawn in place: counters as pages:pictures->saved:failed, speed,
// elapsed|remaining, the busy slots and the status text. In a pipe plain
// lines, one whenever the counters have changed at a tick; with quiet
// nothing (warnings and the result are printed elsewhere).
class ProgressView : public QObject
{
    Q_OBJECT

public:
    enum class Mode { Live, Lines, Quiet };

    ProgressView(Controller &controller, Mode mode, std::FILE *out, QObject *parent = nullptr);

    static Mode modeFor(std::FILE *out, bool quiet);
    // Clears a live line so that another text can be printed.
    void clearLine();
    // The last lines when the run is over.
    void finish();

private:
    QString lineText() const;
    void redraw();
    // Redraws at most ten times a second: a fast crawl changes the counters far more often.
    void redrawSoon();
    void tick();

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
};
