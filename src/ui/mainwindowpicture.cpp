#include "ui/mainwindow.h"

#include "search/controller/controller.h"
#include "search/views/picturepagemodel.h"
#include "ui/desktopwallpaper.h"
#include "ui/wallpaperjob.h"
#include "ui/fullscreenwindow.h"
#include "ui/messageboxprompts.h"
#include "ui/picturelistwindow.h"
#include "ui/pictureviewerwindow.h"

#include <QApplication>

// The main window's picture commands: the Picture window's zoom, the
// full-screen window and the wallpaper.

namespace {

// The hourglass while a command runs, the normal cursor after it, also when
// the command throws.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace

void MainWindow::fitPicture()
{
    if (m_picture)
        m_picture->fitPicture();
}

void MainWindow::viewPictureFullScreen()
{
    // The gallery's page, from its selected picture; without a page, the
    // picture shown last.
    const PicturePageModel &pages = m_controller.picturePages();
    QStringList page;
    for (int row = 0; row < pages.rowCount(); ++row)
        page << pages.index(row, 0).data(PicturePageModel::FilePathRole).toString();
    if (!page.isEmpty()) {
        openFullScreen(this, page, m_list ? qMax(0, m_list->currentRow()) : 0);
        return;
    }
    const QString current = m_pictureShow.currentPicturePath();
    if (!current.isEmpty())
        openFullScreen(this, {current}, 0);
}

void MainWindow::setWallpaper(const QByteArray &style, bool clear)
{
    const QString picture = m_pictureShow.currentPicturePath();
    if (picture.isEmpty())
        return;
    if (!m_wallpaperJob) {
        m_wallpaperJob = new WallpaperJob(
            m_controller.workspaceFolder(),
            [this](const QString &file, const QByteArray &s) { m_controller.recordWallpaper(file, s); },
            DesktopWallpaper::setWallpaperThroughPortal, this);
        connect(m_wallpaperJob, &WallpaperJob::finished, this, [this](const QString &failure) {
            QApplication::restoreOverrideCursor();
            if (failure.isEmpty())
                return;
            MessageBoxPrompts prompts;
            prompts.setParent(this);
            prompts.warnAbout(QStringLiteral("Wallpaper"), failure);
        });
    }
    // A second choice while the desktop still answers the first waits for
    // nothing: the first one's answer is the one shown.
    if (clear ? m_wallpaperJob->clear() : m_wallpaperJob->set(picture, style))
        QApplication::setOverrideCursor(Qt::BusyCursor);
}

void MainWindow::setCenteredWallpaper()
{
    setWallpaper(DesktopWallpaper::kCentered, false);
}

void MainWindow::setTiledWallpaper()
{
    setWallpaper(DesktopWallpaper::kTiled, false);
}

void MainWindow::setScaledWallpaper()
{
    setWallpaper(DesktopWallpaper::kScaled, false);
}

void MainWindow::clearWallpaper()
{
    setWallpaper({}, true);
}
