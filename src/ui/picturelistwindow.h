#pragma once

#include <QDockWidget>

// The "List of Pictures" tool window, docked in the main window.
class TlistviewForm : public QDockWidget
{
    Q_OBJECT

public:
    explicit TlistviewForm(QWidget *parent = nullptr);
};
