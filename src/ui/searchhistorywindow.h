#pragma once

#include <QDockWidget>

// The "My Search History" tool window, docked in the main window. It is
// deleted when closed: showing the history again makes a new one.
class TTreeform : public QDockWidget
{
    Q_OBJECT

public:
    explicit TTreeform(QWidget *parent = nullptr);

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
};
