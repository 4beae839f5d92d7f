#include "ui/compactviews.h"

#include <QAbstractScrollArea>
#include <QWidget>

void letViewsShrink(QWidget &window)
{
    const auto views = window.findChildren<QAbstractScrollArea *>();
    for (QAbstractScrollArea *view : views) {
        // A combo box's list is a pop-up of its own, not part of the layout.
        if (view->window() == window.window())
            view->setMinimumHeight(kSmallestViewHeight);
    }
}
