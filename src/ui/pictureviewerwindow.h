#pragma once

#include <QDockWidget>

// The "Picture" tool window, docked in the main window.
class TImage2Form : public QDockWidget
{
    Q_OBJECT

public:
    explicit TImage2Form(QWidget *parent = nullptr);
};
