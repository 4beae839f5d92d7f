#include "ui/dockshare.h"

#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cmath>

namespace {
// Beyond these one of the two columns is too narrow to use.
constexpr double kSmallestShare = 0.1;
constexpr double kLargestShare = 0.6;
// What a separator's width may take from the width asked for.
constexpr int kTolerance = 8;
} // namespace

DockShare::DockShare(QMainWindow &site, double share, QObject *parent)
    : QObject(parent)
    , m_site(site)
    , m_share(std::clamp(share, kSmallestShare, kLargestShare))
{
    m_site.installEventFilter(this);
}

void DockShare::setDock(QDockWidget *dock)
{
    m_dock = dock;
    if (dock)
        dock->installEventFilter(this);
    applyLater();
}

void DockShare::setOtherSide(QDockWidget *dock)
{
    m_otherSide = dock;
    applyLater();
}

bool DockShare::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Resize)
        return QObject::eventFilter(watched, event);
    if (watched == &m_site) {
        // The site has laid its docks out for the new size already, in its
        // own way: the share is given back to them once that is done.
        m_siteWidth = m_site.width();
        applyLater();
    } else if (watched == m_dock && m_dock->isVisible() && !m_dock->isFloating() && !m_applyPending) {
        if (m_site.width() == m_siteWidth && m_siteWidth > 0 && QGuiApplication::mouseButtons() != Qt::NoButton) {
            // The site kept its size and the dock changed under the mouse:
            // the user moved the separator. That share is kept from now on.
            m_share = std::clamp(double(m_dock->width()) / m_siteWidth, kSmallestShare, kLargestShare);
            m_wantedWidth = m_dock->width();
        } else if (std::abs(m_dock->width() - m_wantedWidth) > kTolerance && m_dock->width() != m_widthAtApply) {
            // The site laid out docks it had not laid out before (new ones,
            // or the first time), in its own way.
            applyLater();
        }
    }
    return QObject::eventFilter(watched, event);
}

void DockShare::applyLater()
{
    // After the site has laid its docks out for the new size.
    if (std::exchange(m_applyPending, true))
        return;
    QTimer::singleShot(0, this, [this] { apply(); });
}

void DockShare::apply()
{
    m_applyPending = false;
    if (!m_dock || !m_otherSide || m_dock->isFloating() || m_otherSide->isFloating() || m_site.width() <= 0)
        return;
    const int width = m_site.width();
    const int dockWidth = int(std::lround(m_share * width));
    m_wantedWidth = dockWidth;
    m_widthAtApply = m_dock->width();
    m_site.resizeDocks({m_dock, m_otherSide}, {dockWidth, width - dockWidth}, Qt::Horizontal);
}
