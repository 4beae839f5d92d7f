#include "ui/searchhistorywindow.h"

#include "ui/placeholderpane.h"

TTreeform::TTreeform(QWidget *parent)
    : QDockWidget(QStringLiteral("My Search History"), parent)
{
    setObjectName(QStringLiteral("TTreeform"));
    setWidget(PlaceholderPane(this, QSize(200, 400)));
}
