#include "ui/mainwindow.h"

#include "app/controller.h"

TForm1::TForm1(Controller &controller, QWidget *parent)
    : QMainWindow(parent)
    , m_controller(controller)
{
    setWindowTitle(m_controller.idleCaption());
    resize(868, 558);
    connect(&m_controller, &Controller::captionChanged, this, &QWidget::setWindowTitle);
}
