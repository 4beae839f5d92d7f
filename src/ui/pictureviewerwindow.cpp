/*
 * Builds the docked Picture window: a tool bar of mouse-mode, zoom and option actions over a
 * stacked widget whose first page is a blank cover and whose second is the PictureView. Show
 * requests go through the shared PictureShowRequest. showPicture and showSavedPicture only hand it
 * a path. Its showCurrentPicture signal later makes the window uncover the view and read the
 * request's current path. The zoom label is rewritten after each successful load, each clear and
 * each zoomChanged, and a resize of the view reads the current file again once the cover is gone.
 */
#include "ui/pictureviewerwindow.h"

#include "ui/icons.h"
#include "ui/pictureshowrequest.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

PictureViewerWindow::PictureViewerWindow(PictureShowRequest &requests, QWidget *parent)
    : QDockWidget(QStringLiteral("Picture"), parent)
    , m_requests(requests)
{
    setObjectName(QStringLiteral("TImage2Form"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QToolBar(panel);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setIconSize(QSize(16, 16));
    // The action group makes the two mouse modes exclusive, so checking one unchecks the other.
    auto *modes = new QActionGroup(bar);
    m_ordinary = bar->addAction(viewerToolImage(0), QStringLiteral("Ordinary mouse"));
    m_ordinary->setObjectName(QStringLiteral("ToolButton4"));
    m_zoom = bar->addAction(viewerToolImage(1), QStringLiteral("Zoom in/out..."));
    m_zoom->setObjectName(QStringLiteral("ToolButton1"));
    m_zoom->setToolTip(QStringLiteral("Zoom in/out: left click zooms in, right click zooms out"));
    for (QAction *mode : {m_ordinary, m_zoom}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    // Ordinary starts checked to match the view's own starting mouse mode.
    m_ordinary->setChecked(true);
    bar->addSeparator();
    m_reset = bar->addAction(viewerToolImage(2), QStringLiteral("Reset to the original size"));
    m_reset->setObjectName(QStringLiteral("ToolButton5"));
    m_reset->setToolTip(QStringLiteral("Reset to the original size (1)"));
    m_fit = bar->addAction(viewerToolImage(3), QStringLiteral("Fit the picture to the window"));
    m_fit->setObjectName(QStringLiteral("ToolButton3"));
    m_fit->setToolTip(QStringLiteral("Fit the picture to the window (0); Ctrl+wheel, + and - zoom"));
    bar->addSeparator();
    m_keepZoom = bar->addAction(QStringLiteral("Keep zoom"));
    m_keepZoom->setObjectName(QStringLiteral("KeepZoom"));
    m_keepZoom->setCheckable(true);
    m_keepZoom->setToolTip(QStringLiteral("Show the next pictures at this zoom too; when off, each new picture "
                                          "is fitted to the window"));
    m_enlargeSmall = bar->addAction(QStringLiteral("Enlarge small"));
    m_enlargeSmall->setObjectName(QStringLiteral("EnlargeSmall"));
    m_enlargeSmall->setCheckable(true);
    m_enlargeSmall->setToolTip(QStringLiteral("Let fitting blow pictures smaller than the window up past 100 %"));
    // The expanding spacer pushes the zoom label to the right end of the bar.
    auto *gap = new QWidget(bar);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(gap);
    m_zoomFigure = new QLabel(bar);
    m_zoomFigure->setObjectName(QStringLiteral("ZoomFigure"));
    m_zoomFigure->setToolTip(QStringLiteral("The zoom, in per cent of the picture's own size"));
    m_zoomFigure->setContentsMargins(4, 0, 6, 0);
    bar->addWidget(m_zoomFigure);
    layout->addWidget(bar);

    // The cover is added first, so it is the current page until hideCover switches to the view;
    // coverVisible tests exactly that.
    m_pages = new QStackedWidget(panel);
    auto *cover = new QWidget(m_pages);
    cover->setObjectName(QStringLiteral("BlankCover"));
    cover->setAutoFillBackground(true);
    cover->setBackgroundRole(QPalette::Base);
    m_view = new PictureView(m_pages);
    m_pages->addWidget(cover);
    m_pages->addWidget(m_view);
    layout->addWidget(m_pages, 1);
    setWidget(panel);

    // The mode actions go through setMouseMode so the view's mode and the checked action stay in
    // step.
    connect(m_ordinary, &QAction::triggered, this, [this] { setMouseMode(PictureView::MouseMode::Ordinary); });
    connect(m_zoom, &QAction::triggered, this, [this] { setMouseMode(PictureView::MouseMode::Zoom); });
    connect(m_reset, &QAction::triggered, this, &PictureViewerWindow::resetZoom);
    connect(m_fit, &QAction::triggered, this, &PictureViewerWindow::fitPicture);
    // Both options start unchecked, matching the view's false defaults, and each toggle is passed
    // straight to the view.
    connect(m_keepZoom, &QAction::toggled, m_view, &PictureView::setKeepZoom);
    connect(m_enlargeSmall, &QAction::toggled, m_view, &PictureView::setEnlargeSmall);
    connect(m_view, &PictureView::zoomChanged, this, &PictureViewerWindow::showZoomFigure);
    connect(m_view, &PictureView::resized, this, &PictureViewerWindow::viewResized);
    // The view has no picture yet, so this leaves the label empty.
    showZoomFigure();
    connect(&m_requests, &PictureShowRequest::showCurrentPicture, this, &PictureViewerWindow::showCurrentPicture);
}

bool PictureViewerWindow::coverVisible() const
{
    return m_pages->currentWidget() != m_view;
}

void PictureViewerWindow::showPicture(const QString &filePath)
{
    m_requests.request(filePath);
}

void PictureViewerWindow::showCurrentPicture()
{
    hideCover();
    // std::exchange reads and clears the flag in one step, so only the show that follows
    // showSavedPicture scrolls to the origin; later shows keep their scroll position.
    if (std::exchange(m_savedPictureShown, false))
        m_view->scrollToOrigin();
    const QString path = m_requests.currentPicturePath();
    // A file that cannot be read leaves the view as it was.
    if (QFileInfo(path).isFile())
        load(path);
    else
        m_view->clear();
    // Rewritten here as well because a failed load returns before updating the label and a clear
    // does not update it.
    showZoomFigure();
}

void PictureViewerWindow::showSavedPicture(const QString &filePath)
{
    // A commit group announces its pictures together and only the last of
    // them is seen: one deferred show decodes that one, where loading each
    // in turn held the event loop for every picture of the group.
    m_savedPictureShown = true;
    m_requests.request(filePath);
}

void PictureViewerWindow::fitPicture()
{
    m_view->fitPicture();
}

void PictureViewerWindow::resetZoom()
{
    m_view->setZoom(100);
}

void PictureViewerWindow::clearPicture()
{
    m_requests.forget();
    m_view->clear();
    showZoomFigure();
}

void PictureViewerWindow::setMouseMode(PictureView::MouseMode mode)
{
    m_view->setMouseMode(mode);
    (mode == PictureView::MouseMode::Zoom ? m_zoom : m_ordinary)->setChecked(true);
}

void PictureViewerWindow::hideCover()
{
    m_pages->setCurrentWidget(m_view);
}

bool PictureViewerWindow::load(const QString &filePath)
{
    // A failed read emits nothing and leaves the label as it was.
    if (!m_view->loadFile(filePath))
        return false;
    showZoomFigure();
    Q_EMIT pictureLoaded(filePath);
    return true;
}

void PictureViewerWindow::viewResized()
{
    // Read again at the current zoom; a path naming no file leaves the view.
    const QString path = m_requests.currentPicturePath();
    // While the cover still shows, no picture has been asked for yet, so resizes before the first
    // show do nothing.
    if (!coverVisible() && QFileInfo(path).isFile())
        load(path);
}

void PictureViewerWindow::showZoomFigure()
{
    // Whole per cents, except below 10 % where a whole figure says too little.
    const double zoom = m_view->zoom();
    // For example 7.25 reads "7.3 %" and 150.4 reads "150 %", with the locale's decimal mark; with
    // no picture the label is empty.
    m_zoomFigure->setText(m_view->hasPicture()
                              ? QStringLiteral("%1 %").arg(QLocale().toString(zoom, 'f', zoom < 10 ? 1 : 0))
                              : QString());
}

void PictureViewerWindow::closeEvent(QCloseEvent *event)
{
    QDockWidget::closeEvent(event);
    // The base class decides whether the close goes ahead; closed is emitted only when it was
    // accepted, so a refused close tells no one.
    if (event->isAccepted())
        Q_EMIT closed();
}
