#pragma once

#include <QList>
#include <QString>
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

    // retryWaits: why the failures shown cannot be tried again now (they
    // belong to a search looked at while another runs); empty when they can.
    void showFailures(const QList<FailedAddress> &failures, const QString &retryWaits = QString());
    QTreeWidget *table() const { return m_table; }
    QPushButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    QTreeWidget *m_table = nullptr;
    QPushButton *m_retry = nullptr;
};
