#pragma once

#include <QDockWidget>

// The "Picture" tool window, docked in the main window. Closing it deletes
// it: turning the picture on again makes a new one.
class TImage2Form : public QDockWidget
{
    Q_OBJECT

public:
    explicit TImage2Form(QWidget *parent = nullptr);

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
};
