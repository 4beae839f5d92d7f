/*
 * Lets one widget take drags that carry text or web addresses. The filter consumes drag and drop
 * events on that widget, checks the formats and the accepting callback, and emits dropped with
 * what readDroppedData reads.
 */
#include "tools/droptarget.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace {
bool takeAction(QDropEvent *event)
{
    // A browser offers copy and link; a move would ask it to delete its text.
    if (event->possibleActions() & Qt::CopyAction)
        event->setDropAction(Qt::CopyAction);
    else if (event->possibleActions() & Qt::LinkAction)
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    event->accept();
    return true;
}
} // namespace

DropTarget::DropTarget(QWidget *area, std::function<bool()> accepting)
    : QObject(area)
    , m_area(area)
    , m_accepting(std::move(accepting))
{
    // Children that take drops would catch them first; with theirs off, drops reach the area.
    // Children added later are not changed.
    for (QWidget *child : area->findChildren<QWidget *>())
        child->setAcceptDrops(false);
    area->setAcceptDrops(true);
    area->installEventFilter(this);
}

bool DropTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_area)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        // Checked again on every move, so an accepting callback that turns false mid-drag refuses
        // from the next move on.
        const bool wanted =
            drag->mimeData() && carriesTextOrAddress(*drag->mimeData()) && (!m_accepting || m_accepting());
        if (!wanted || !takeAction(drag))
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // The callback is asked once more at the drop itself, since it may have changed after the
        // last move.
        if (!drop->mimeData() || (m_accepting && !m_accepting()) || !takeAction(drop)) {
            drop->ignore();
            return true;
        }
        Q_EMIT dropped(readDroppedData(*drop->mimeData()));
        return true;
    }
    default:
        return false;
    }
}
