#include "ui/mainwindow.h"

#include "search/controller/controller.h"
#include "search/views/picturepagemodel.h"
#include "tools/basketwindow.h"
#include "tools/substringseditor.h"
#include "ui/picturelistwindow.h"
#include "ui/compactviews.h"
#include "ui/messageboxprompts.h"
#include "ui/searchendbar.h"
#include "ui/dockshare.h"
#include "ui/pictureviewerwindow.h"
#include "ui/searchhistorywindow.h"
#include "ui/statusbar.h"
#include "ui/urlbar.h"
#include "pictures/picturerecord.h"

#include <QAction>
#include <QClipboard>
#include <QDesktopServices>
#include <QDockWidget>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>

// The main window's view: its tool windows, its bars and the commands of
// the View menu.

// The tool windows.

void MainWindow::createToolWindows()
{
    newHistoryWindow();
    m_list = new PictureListWindow(m_controller, m_dockHost);
    dockToolWindow(m_list, Qt::RightDockWidgetArea);
    m_historyShare->setOtherSide(m_list);
    connectPictureList();
    newPictureWindow();
    takeRecordedSizes();
}

void MainWindow::takeRecordedSizes()
{
    // The heights recorded at the last exit (none before the first one),
    // asked of the dock site once it has laid the windows out; docked windows
    // share their room, so it gives what it can. The list and the picture
    // share one column and are sized together. The widths are the history's
    // share (DockShare), which follows the window's size.
    QTimer::singleShot(0, this, [this] {
        const SystemSettings &s = m_placesAtStart;
        if (m_list && m_picture && s.listWindowHeight > 0 && s.viewerWindowHeight > 0)
            m_dockHost->resizeDocks({m_list, m_picture}, {s.listWindowHeight, s.viewerWindowHeight}, Qt::Vertical);
    });
}

SearchHistoryWindow *MainWindow::searchHistoryWindow() const
{
    return m_history;
}

PictureListWindow *MainWindow::pictureListWindow() const
{
    return m_list;
}

SearchHistoryWindow *MainWindow::historyWindow() const
{
    return m_history;
}

PictureViewerWindow *MainWindow::pictureWindow() const
{
    return m_picture;
}

void MainWindow::setSubstringsEditor(SubstringsEditor *editor)
{
    m_substringsEditor = editor;
}

void MainWindow::setBasket(BasketWindow *basket)
{
    m_basket = basket;
}

void MainWindow::dockToolWindow(QDockWidget *window, Qt::DockWidgetArea area)
{
    // The history keeps a column at the left; the picture list and the
    // picture share the rest, one above the other.
    letViewsShrink(*window);
    m_dockHost->addDockWidget(area, window, Qt::Vertical);
}

QList<QDockWidget *> MainWindow::toolWindows() const
{
    QList<QDockWidget *> windows;
    for (QDockWidget *window : {static_cast<QDockWidget *>(m_history.data()), static_cast<QDockWidget *>(m_list.data()),
                                static_cast<QDockWidget *>(m_picture.data())})
        if (window)
            windows.append(window);
    return windows;
}

void MainWindow::newPictureWindow()
{
    m_picture = new PictureViewerWindow(m_pictureShow, m_dockHost);
    dockToolWindow(m_picture, Qt::RightDockWidgetArea);
    // The run's newest picture is shown only while the list shows the run:
    // someone looking at another search keeps his picture.
    connect(&m_controller, &Controller::pictureSaved, m_picture,
            [picture = m_picture.data(), &pages = m_controller.picturePages()](const PictureRecord &record) {
                if (!pages.showsOtherSearch())
                    picture->showSavedPicture(record.filePath());
            });
    connect(&m_controller, &Controller::pictureViewerCleared, m_picture, &PictureViewerWindow::clearPicture);
    // A window made again shows the picture asked for last.
    if (!m_pictureShow.currentPicturePath().isEmpty())
        m_pictureShow.requestShow();
    connect(m_picture, &PictureViewerWindow::closed, this, [this] {
        // Closed by its own button: the selection still drives it when it
        // comes back.
        m_pictureWindowFlag = false;
        m_menu.showPictureWindow->setChecked(false);
    });
}

void MainWindow::newHistoryWindow()
{
    m_history = new SearchHistoryWindow(m_controller, m_dockHost);
    dockToolWindow(m_history, Qt::LeftDockWidgetArea);
    m_historyShare->setDock(m_history);
    // Picture rows dragged from the list onto "Deleted": the list decides.
    connect(m_history, &SearchHistoryWindow::pictureRowsDroppedOnDeleted, this, [this] {
        if (m_list)
            m_list->deleteDraggedPicture();
    });
    connect(m_history, &SearchHistoryWindow::closed, this, [this] {
        m_historyWindowFlag = false;
        m_menu.showHistoryWindow->setChecked(false);
    });
}

void MainWindow::togglePictureWindow()
{
    if (m_pictureWindowFlag) {
        m_pictureWindowFlag = false;
        m_followSelection = false;
        m_menu.showPictureWindow->setChecked(false);
        if (m_picture) {
            const QSignalBlocker quiet(m_picture);
            m_picture->close();
        }
        return;
    }
    m_pictureWindowFlag = true;
    m_followSelection = true;
    m_menu.showPictureWindow->setChecked(true);
    // The selection moved on while the window was away: it shows the
    // selected row's picture, not the one it showed last.
    if (m_list) {
        const QString selected = m_list->selectedFilePath();
        if (!selected.isEmpty())
            m_pictureShow.setCurrentPicturePath(selected);
    }
    newPictureWindow();
    takeRecordedSizes();
}

void MainWindow::toggleHistoryWindow()
{
    if (m_historyWindowFlag) {
        // Refused while a search runs: the window stays, and so do its flag
        // and check mark, or turning it on again would make a second one.
        if (m_history) {
            const QSignalBlocker quiet(m_history);
            if (!m_history->close()) {
                m_menu.showHistoryWindow->setChecked(true);
                return;
            }
        }
        m_historyWindowFlag = false;
        m_menu.showHistoryWindow->setChecked(false);
        return;
    }
    m_historyWindowFlag = true;
    m_menu.showHistoryWindow->setChecked(true);
    newHistoryWindow();
}

// The view commands.

void MainWindow::toggleBar(QWidget *bar, int &rememberedHeight, QAction *item)
{
    // A hidden bar is a bar of height 0; it comes back at the height it had.
    // The fixed height is the bar's height: the laid-out one lags behind
    // until the window is next laid out.
    if (bar->minimumHeight() != 0) {
        rememberedHeight = bar->minimumHeight();
        bar->setFixedHeight(0);
        item->setChecked(false);
    } else {
        bar->setFixedHeight(rememberedHeight);
        item->setChecked(true);
    }
}

void MainWindow::toggleToolBar()
{
    toggleBar(m_toolBarPanel, m_toolBarHeight, m_menu.showToolBar);
}

void MainWindow::toggleUrlBar()
{
    toggleBar(m_urlBar, m_urlBarHeight, m_menu.showUrlBar);
}

void MainWindow::toggleStatusBar()
{
    toggleBar(m_statusBar, m_statusBarHeight, m_menu.showStatusBar);
}

void MainWindow::toggleSlotProgress()
{
    const bool on = !m_controller.showsSlotProgress();
    m_controller.setShowSlotProgress(on);
    m_menu.showSlotProgress->setChecked(on);
    // The slots stop driving the gauges: what they showed last would stay.
    if (!on)
        m_statusBar->hideSlotGauges();
}

void MainWindow::toggleTrackLatest()
{
    const bool on = !m_controller.trackLatest();
    m_controller.setTrackLatest(on);
    m_menu.trackLatestPicture->setChecked(on);
}

void MainWindow::toggleBasketWindow()
{
    SystemSettings settings = m_controller.systemSettings();
    settings.basketVisible = !settings.basketVisible;
    m_controller.setSystemSettings(settings);
    m_menu.showBasket->setChecked(settings.basketVisible);
    if (m_basket)
        m_basket->setVisible(settings.basketVisible);
    m_controller.saveSystemSettings();
}

void MainWindow::openPictureFolder()
{
    // The file manager reports its own failures; without one, the path is
    // handed over some other way.
    if (!m_list)
        return;
    const QString folder = m_list->selectedDiskDirectory();
    if (folder.isEmpty() || QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return;
    QGuiApplication::clipboard()->setText(folder);
    MessageBoxPrompts prompts;
    prompts.setParent(this);
    prompts.warnAbout(QStringLiteral("Open folder"), SearchEndBar::noFileManagerText(folder));
}

void MainWindow::setViewMode(int mode)
{
    const bool thumbnails = mode == 1;
    SystemSettings settings = m_controller.systemSettings();
    settings.showThumbnails = thumbnails;
    m_controller.setSystemSettings(settings);
    showViewMode(thumbnails);
    m_controller.saveSystemSettings();
}

void MainWindow::showViewMode(bool thumbnails)
{
    m_menu.viewThumbnails->setChecked(thumbnails);
    m_menu.viewDetailList->setChecked(!thumbnails);
    if (m_list)
        m_list->setThumbnailView(thumbnails);
}

void MainWindow::showThumbnails()
{
    setViewMode(1);
}

void MainWindow::showDetailList()
{
    setViewMode(0);
}
