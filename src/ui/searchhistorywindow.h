#pragma once

#include <QDockWidget>

// The "My Search History" tool window, docked in the main window.
class TTreeform : public QDockWidget
{
    Q_OBJECT

public:
    explicit TTreeform(QWidget *parent = nullptr);
};
