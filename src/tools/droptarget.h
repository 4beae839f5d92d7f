#pragma once

#include "tools/droppeddata.h"

#include <QObject>

#include <functional>

class QWidget;

// Makes a widget take drops from other programs: copy and link drops of
// text or addresses while accepting() says so, each reported with what it
// carried. Registered on a widget for as long as that widget lives (the
// target is its child); the widget's own children that take drops
// themselves (a line edit) are turned off, so the whole area is one target.
class DropTarget : public QObject
{
    Q_OBJECT

public:
    explicit DropTarget(QWidget *area, std::function<bool()> accepting = {});

Q_SIGNALS:
    void dropped(const DroppedData &data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_area;
    std::function<bool()> m_accepting;
};
