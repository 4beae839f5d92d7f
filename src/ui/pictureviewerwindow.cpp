#include "ui/pictureviewerwindow.h"

#include "ui/placeholderpane.h"

TImage2Form::TImage2Form(QWidget *parent)
    : QDockWidget(QStringLiteral("Picture"), parent)
{
    setObjectName(QStringLiteral("TImage2Form"));
    setWidget(PlaceholderPane(this, QSize(640, 240)));
}
