/*
 * A line edit that sends every text change straight to Controller::filterPictures. While the box
 * holds text, Escape clears it instead of reaching the window's Escape shortcut.
 */
#include "ui/picturefilterbox.h"

#include "search/controller/controller.h"

#include <QKeyEvent>

PictureFilterBox::PictureFilterBox(Controller &controller, QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("FilterBox"));
    setProperty("helpPage", QStringLiteral("filters.html"));
    setPlaceholderText(QStringLiteral("Filter by file name or address"));
    setClearButtonEnabled(true);
    // clear() also emits textChanged, so emptying the box sends an empty filter.
    connect(this, &QLineEdit::textChanged, &controller, &Controller::filterPictures);
}

void PictureFilterBox::takeFocus()
{
    setFocus(Qt::ShortcutFocusReason);
    selectAll();
}

bool PictureFilterBox::event(QEvent *event)
{
    // Escape in a box with text empties it: Stop, the window's Escape, is
    // not what the person meant.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && !text().isEmpty()) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void PictureFilterBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        clear();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
