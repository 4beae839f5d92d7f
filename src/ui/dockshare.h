#pragma once

#include <QObject>
#include <QPointer>

class QDockWidget;
class QMainWindow;

// Keeps one docked window's share of the dock site's width as the site
// grows or shrinks: the dock site has no centre to take the difference, so
// without this a maximised window would hand half of it to the history
// tree. A share the user set by moving the separator is kept from then on.
class DockShare : public QObject
{
    Q_OBJECT

public:
    DockShare(QMainWindow &site, double share, QObject *parent = nullptr);

    // The window that keeps its share, and one of the other side, which
    // takes the rest: the site sizes the two sides only together. A window
    // made again takes the share of the one before.
    void setDock(QDockWidget *dock);
    void setOtherSide(QDockWidget *dock);
    double share() const { return m_share; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLater();
    void apply();

    QMainWindow &m_site;
    QPointer<QDockWidget> m_dock;
    QPointer<QDockWidget> m_otherSide;
    double m_share;
    // The site's width as its last resize left it.
    int m_siteWidth = 0;
    // The dock's width asked for last, and the width it had then: a dock
    // the site sizes otherwise later is given its width again, once.
    int m_wantedWidth = 0;
    int m_widthAtApply = -1;
    bool m_applyPending = false;
};
