#pragma once

#include <QList>
#include <QWidget>

struct FailedAddress;
class QPushButton;
class QTreeWidget;

// The addresses of the open search that failed, each with its reason, and
// the command that puts them back to wait for Continue.
class FailuresView : public QWidget
{
    Q_OBJECT

public:
    explicit FailuresView(QWidget *parent = nullptr);

    void showFailures(const QList<FailedAddress> &failures);
    QTreeWidget *table() const { return m_table; }
    QPushButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    QTreeWidget *m_table = nullptr;
    QPushButton *m_retry = nullptr;
};
