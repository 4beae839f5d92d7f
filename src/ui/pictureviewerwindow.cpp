#include "ui/pictureviewerwindow.h"

#include "ui/placeholderpane.h"

#include <QCloseEvent>

TImage2Form::TImage2Form(QWidget *parent)
    : QDockWidget(QStringLiteral("Picture"), parent)
{
    setObjectName(QStringLiteral("TImage2Form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(PlaceholderPane(this, QSize(640, 240)));
}

void TImage2Form::closeEvent(QCloseEvent *event)
{
    QDockWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}
