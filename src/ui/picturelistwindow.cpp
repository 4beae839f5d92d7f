#include "ui/picturelistwindow.h"

#include "ui/placeholderpane.h"

TlistviewForm::TlistviewForm(QWidget *parent)
    : QDockWidget(QStringLiteral("List of Pictures"), parent)
{
    setObjectName(QStringLiteral("TlistviewForm"));
    // The list of pictures is part of every search: it cannot be closed.
    setFeatures(features() & ~QDockWidget::DockWidgetClosable);
    setWidget(PlaceholderPane(this, QSize(640, 240)));
}
