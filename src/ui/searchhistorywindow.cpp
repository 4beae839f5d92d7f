#include "ui/searchhistorywindow.h"

#include "ui/placeholderpane.h"

#include <QCloseEvent>

TTreeform::TTreeform(QWidget *parent)
    : QDockWidget(QStringLiteral("My Search History"), parent)
{
    setObjectName(QStringLiteral("TTreeform"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(PlaceholderPane(this, QSize(200, 400)));
}

void TTreeform::closeEvent(QCloseEvent *event)
{
    QDockWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}
