#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
struct SearchCounts;

// The search's progress in the status bar: a bar of the addresses that have
// ended against those found so far, and the counters, each with its name and
// a tool tip saying what it counts. Counters that stay at 0 by nature of most
// searches (duplicates, refusals, skips) show only once there are any; the
// whole panel hides while nothing has been found.
class ProgressPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressPanel(QWidget *parent = nullptr);

    void showCounts(const SearchCounts &counts);

    QProgressBar *progressBar() const { return m_bar; }
    QLabel *savedLabel() const { return m_saved; }
    QLabel *failedLabel() const { return m_failed; }
    QLabel *waitingLabel() const { return m_waiting; }
    QLabel *duplicatesLabel() const { return m_duplicates; }
    QLabel *refusedLabel() const { return m_refused; }
    QLabel *skippedLabel() const { return m_skipped; }

private:
    QProgressBar *m_bar = nullptr;
    QLabel *m_saved = nullptr;
    QLabel *m_failed = nullptr;
    QLabel *m_waiting = nullptr;
    QLabel *m_duplicates = nullptr;
    QLabel *m_refused = nullptr;
    QLabel *m_skipped = nullptr;
};
