#pragma once

#include <QIcon>
#include <QWidget>

// The basket: a tiny borderless window above all others that takes
// addresses and text dropped from a browser.
class Tmybasket : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSize = 36;

    // No parent: the basket belongs to the desktop, not to the main window,
    // so it stays up when the main window is minimised.
    Tmybasket();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_idleFace;
};
