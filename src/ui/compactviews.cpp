#include "ui/compactviews.h"

#include <QAbstractScrollArea>
#include <QWidget>

void LetViewsShrink(QWidget &window)
{
    const auto views = window.findChildren<QAbstractScrollArea *>();
    for (QAbstractScrollArea *view : views)
        view->setMinimumHeight(kSmallestViewHeight);
}
