#pragma once

#include <QMainWindow>

class Controller;

// The main window: a frame around the controller's state.
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(Controller &controller, QWidget *parent = nullptr);

private:
    Controller &m_controller;
};
