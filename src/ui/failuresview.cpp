/*
 * Lists the failed addresses of a search in a two-column table (address and reason), with a button
 * below that emits retryRequested. Each call to showFailures replaces the whole table and decides
 * whether the button can be pressed. The constructor calls it with no failures, so the button
 * starts disabled.
 */
#include "ui/failuresview.h"

#include "store/storerecords.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

FailuresView::FailuresView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FailuresView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_table = new QTreeWidget(this);
    m_table->setRootIsDecorated(false);
    m_table->setHeaderLabels({QStringLiteral("Address"), QStringLiteral("Reason")});
    m_table->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_table->setColumnWidth(0, 360);
    m_table->setAlternatingRowColors(true);
    column->addWidget(m_table, 1);

    auto *row = new QHBoxLayout;
    m_retry = new QPushButton(QStringLiteral("&Try them again"), this);
    row->addStretch(1);
    row->addWidget(m_retry);
    column->addLayout(row);
    connect(m_retry, &QPushButton::clicked, this, &FailuresView::retryRequested);
    showFailures({});
}

void FailuresView::showFailures(const QList<FailedAddress> &failures, const QString &retryWaits)
{
    m_table->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(failures.size());
    // Each address is held as bytes and shown decoded as UTF-8.
    for (const FailedAddress &failure : failures)
        items.append(new QTreeWidgetItem(QStringList{QString::fromUtf8(failure.url), failure.reason}));
    m_table->addTopLevelItems(items);
    // Retry is offered only when there are failures and nothing to wait for. A non-empty
    // retryWaits becomes the tool tip, so a disabled button tells why.
    m_retry->setEnabled(!failures.isEmpty() && retryWaits.isEmpty());
    m_retry->setToolTip(retryWaits.isEmpty() ? QStringLiteral("Fetch the failed addresses again, continuing the search")
                                             : retryWaits);
}
