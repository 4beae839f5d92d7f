#include "tools/basketwindow.h"

#include "ui/icons.h"

#include <QPainter>
#include <qdrawutil.h>

Tmybasket::Tmybasket()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_idleFace(BasketImage())
{
    setObjectName(QStringLiteral("Tmybasket"));
    // Closing the main window ends the program even while the basket shows.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(kSize, kSize);
}

void Tmybasket::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    qDrawShadePanel(&painter, rect(), palette(), true, 1);
    m_idleFace.paint(&painter, rect().adjusted(2, 2, -2, -2));
}
