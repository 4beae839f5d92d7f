/*
 * A scroll-area picture viewer. A file is decoded to premultiplied ARGB, with multi-frame files
 * played through QMovie. The zoom is clamped to 0.01 to 32, and a fit mode zooms to the viewport
 * on load, resize or an enlarge change. While the zoom or the scroll position moves, paintEvent
 * scales only the visible part nearest-pixel. Every move restarts m_rest; when it fires, drawSharp
 * Lanczos-scales the visible region on a worker thread. sharpDrawn keeps the result only if the
 * picture generation and the zoom still match.
 */
#include "ui/pictureview.h"

#include "ui/lanczosscale.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMovie>
#include <QResizeEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// Each step multiplies or divides the zoom by 1.25: 100% becomes 125%, then 156.25%.
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.01;
constexpr double kMaxZoom = 32.0;

} // namespace

PictureView::PictureView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ScrollBox1"));
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Dark);
    m_rest.setSingleShot(true);
    m_rest.setInterval(kRestMs);
    connect(&m_rest, &QTimer::timeout, this, &PictureView::drawSharp);
    connect(&m_sharpWork, &QFutureWatcher<QImage>::finished, this, &PictureView::sharpDrawn);
    setMouseMode(MouseMode::Ordinary);
    // Clicked or wheeled, the view takes the zoom keys.
    setFocusPolicy(Qt::WheelFocus);
}

PictureView::~PictureView()
{
    // The work holds its own copy of the picture; only its result is dropped.
    m_sharpWork.disconnect(this);
}

bool PictureView::loadFile(const QString &filePath)
{
    // A reload counts as the same picture only when the path matches and a picture is loaded; a
    // reload keeps the zoom.
    const bool samePicture = filePath == m_filePath && hasPicture();
    const bool fitting = m_fitting;
    if (!samePicture && !m_keepZoom)
        m_fitting = true;
    // On failure, the fit mode is restored and the path and picture stay as they were.
    if (!readFile(filePath)) {
        m_fitting = fitting;
        return false;
    }
    m_filePath = filePath;
    return true;
}

bool PictureView::readFile(const QString &filePath)
{
    QImageReader reader(filePath);
    reader.setAutoTransform(true);
    // A count other than 1 goes through QMovie. If the movie cannot give a first frame, the file
    // is read as a still.
    if (reader.supportsAnimation() && reader.imageCount() != 1) {
        auto movie = std::make_unique<QMovie>(filePath);
        if (movie->isValid() && movie->jumpToFrame(0) && !movie->currentImage().isNull()) {
            m_picture = movie->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            m_movie = std::move(movie);
            // Each frame bumps the generation, so a sharp drawing of the previous frame is
            // discarded when it finishes.
            connect(m_movie.get(), &QMovie::frameChanged, this, [this] {
                m_picture = m_movie->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
                ++m_pictureGeneration;
                m_sharp = {};
                viewport()->update();
                m_rest.start();
            });
            m_movie->start();
            pictureChanged();
            return true;
        }
    }
    QImage picture = reader.read();
    if (picture.isNull())
        return false;
    // The movie is dropped only after a still is read successfully; a failed read leaves the
    // earlier movie playing.
    m_movie.reset();
    // The format both the fast and the fine drawing read without converting.
    m_picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    pictureChanged();
    return true;
}

void PictureView::clear()
{
    m_filePath.clear();
    m_movie.reset();
    m_picture = {};
    pictureChanged();
}

void PictureView::pictureChanged()
{
    // The fit is done before the generation bump and the scroll-bar update, so both see the new
    // zoom.
    if (m_fitting)
        fitNow();
    ++m_pictureGeneration;
    m_sharp = {};
    updateScrollBars();
    viewport()->update();
    m_rest.start();
}

void PictureView::setZoom(double percent)
{
    m_fitting = false;
    // A percent value becomes a factor (150 becomes 1.5), anchored at the viewport centre.
    zoomAround(percent / 100.0, viewport()->rect().center());
}

void PictureView::zoomIn()
{
    m_fitting = false;
    zoomAround(m_zoom * kZoomStep, viewport()->rect().center());
}

void PictureView::zoomOut()
{
    m_fitting = false;
    zoomAround(m_zoom / kZoomStep, viewport()->rect().center());
}

void PictureView::fitPicture()
{
    m_fitting = true;
    fitNow();
}

void PictureView::setEnlargeSmall(bool enlarge)
{
    m_enlargeSmall = enlarge;
    if (m_fitting)
        fitNow();
}

void PictureView::fitNow()
{
    if (!hasPicture())
        return;
    const QSize room = maximumViewportSize();
    // The smaller ratio fits both sides. An 800x600 viewport and a 1600x900 picture give min(0.5,
    // 0.667) = 0.5. A 119x27 picture in the same viewport gives 6.72, which is capped to 1.0
    // unless small pictures are enlarged.
    double zoom = std::min(double(room.width()) / m_picture.width(), double(room.height()) / m_picture.height());
    // A logo of 119x27 stays a logo: blown up it only shows its pixels.
    if (!m_enlargeSmall)
        zoom = std::min(zoom, 1.0);
    zoomAround(zoom, viewport()->rect().center());
}

void PictureView::scrollToOrigin()
{
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

void PictureView::setMouseMode(MouseMode mode)
{
    m_mouseMode = mode;
    m_dragging = false;
    viewport()->setCursor(mode == MouseMode::Zoom ? Qt::CrossCursor : Qt::OpenHandCursor);
}

bool PictureView::isSharp() const
{
    if (!hasPicture())
        return true;
    if (m_zoom == 1.0)
        return true;
    // At zoom 1 the picture is drawn unscaled, so it counts as sharp. Otherwise the kept drawing
    // must be for this zoom and must cover the visible region.
    return !m_sharp.isNull() && m_sharpZoom == m_zoom && m_sharpRegion.contains(visibleRegion());
}

QSize PictureView::zoomedSize() const
{
    // For example, a 3x3 picture at zoom 0.01 rounds to 0 and is kept at 1 pixel.
    return QSize(std::max(1, int(std::lround(m_picture.width() * m_zoom))),
                 std::max(1, int(std::lround(m_picture.height() * m_zoom))));
}

QPoint PictureView::pictureOrigin() const
{
    const QSize size = zoomedSize();
    const QSize room = viewport()->size();
    // A picture narrower than the viewport is centred: 400 pixels wide in 1000 gives x = 300. A
    // wider picture is shifted left by the scroll value.
    const int x = size.width() < room.width() ? (room.width() - size.width()) / 2 : -horizontalScrollBar()->value();
    const int y = size.height() < room.height() ? (room.height() - size.height()) / 2 : -verticalScrollBar()->value();
    return QPoint(x, y);
}

QRect PictureView::visibleRegion() const
{
    // The region is in zoomed-picture pixels. With origin (-200, 50), a 600x400 viewport and a
    // 1000x300 picture, it is (200, -50, 600, 400) intersected with (0, 0, 1000, 300), which gives
    // (200, 0, 600, 300).
    return QRect(-pictureOrigin(), viewport()->size()).intersected(QRect(QPoint(0, 0), zoomedSize()));
}

void PictureView::updateScrollBars()
{
    const QSize size = hasPicture() ? zoomedSize() : QSize(0, 0);
    const QSize room = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - room.width()));
    verticalScrollBar()->setRange(0, std::max(0, size.height() - room.height()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setPageStep(room.height());
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
}

void PictureView::zoomAround(double zoom, const QPoint &viewportPoint)
{
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    const bool changed = zoom != m_zoom;
    // With no picture, the zoom is still stored and reported, so a zoom chosen before a load is
    // kept.
    if (!hasPicture()) {
        m_zoom = zoom;
        if (changed)
            Q_EMIT zoomChanged(this->zoom());
        return;
    }
    // The picture point under `viewportPoint` stays there.
    const QPointF picturePoint = QPointF(viewportPoint - pictureOrigin()) / m_zoom;
    m_zoom = zoom;
    updateScrollBars();
    const QPointF zoomedPoint = picturePoint * m_zoom;
    // For example, zooming from 1 to 2 at viewport point (100, 100) with origin (-50, 0): picture
    // point (150, 100) becomes (300, 200), so the scroll values are 200 and 100. Values outside
    // the new ranges are clamped by the scroll bars.
    horizontalScrollBar()->setValue(int(std::lround(zoomedPoint.x() - viewportPoint.x())));
    verticalScrollBar()->setValue(int(std::lround(zoomedPoint.y() - viewportPoint.y())));
    viewport()->update();
    m_rest.start();
    if (changed)
        Q_EMIT zoomChanged(this->zoom());
}

void PictureView::drawSharp()
{
    if (!hasPicture() || m_zoom == 1.0 || isSharp())
        return;
    if (m_sharpWork.isRunning()) {
        // One drawing at a time; the next look comes when it is done.
        return;
    }
    // The region, zoom and generation are recorded so sharpDrawn can tell whether the result still
    // fits the view.
    m_workRegion = visibleRegion();
    m_workZoom = m_zoom;
    m_workGeneration = m_pictureGeneration;
    m_sharpWork.setFuture(QtConcurrent::run([picture = m_picture, zoom = m_workZoom, region = m_workRegion] {
        return lanczosScaledRegion(picture, zoom, region);
    }));
}

void PictureView::sharpDrawn()
{
    // A drawing of another picture or zoom is of no use any more.
    if (m_workGeneration == m_pictureGeneration && m_workZoom == m_zoom) {
        m_sharp = m_sharpWork.result();
        m_sharpRegion = m_workRegion;
        m_sharpZoom = m_workZoom;
        viewport()->update();
    }
    // Whether the result was kept or discarded, a view that is still not sharp starts the rest
    // timer again, so another drawing follows.
    if (!isSharp() && !m_rest.isActive())
        m_rest.start();
}

void PictureView::paintEvent(QPaintEvent *)
{
    if (!hasPicture())
        return;
    QPainter painter(viewport());
    const QPoint origin = pictureOrigin();
    if (m_zoom == 1.0) {
        painter.drawImage(origin, m_picture);
        return;
    }
    const QRect region = visibleRegion();
    if (!m_sharp.isNull() && m_sharpZoom == m_zoom && m_sharpRegion.contains(region)) {
        // The sharp image is placed at its own region's position, which may extend past what is
        // visible.
        painter.drawImage(origin + m_sharpRegion.topLeft(), m_sharp);
        return;
    }
    // While moving: nearest-pixel scaling of the visible part only.
    const QRectF source(region.x() / m_zoom, region.y() / m_zoom, region.width() / m_zoom, region.height() / m_zoom);
    painter.drawImage(QRectF(origin + region.topLeft(), region.size()), m_picture, source);
}

void PictureView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (m_fitting)
        fitNow();
    updateScrollBars();
    m_rest.start();
    // A size held back while the view was hidden comes without an old size:
    // that is the view appearing, not being resized.
    if (event->oldSize().isValid())
        Q_EMIT resized();
}

void PictureView::scrollContentsBy(int, int)
{
    // Painting places the picture from the scroll values, so the whole viewport is repainted
    // rather than shifted by the deltas.
    viewport()->update();
    m_rest.start();
}

void PictureView::mousePressEvent(QMouseEvent *event)
{
    if (!hasPicture())
        return;
    if (m_mouseMode == MouseMode::Zoom) {
        m_fitting = false;
        if (event->button() == Qt::LeftButton)
            zoomAround(m_zoom * kZoomStep, event->position().toPoint());
        else if (event->button() == Qt::RightButton)
            zoomAround(m_zoom / kZoomStep, event->position().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragAnchor = event->position().toPoint();
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
}

void PictureView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint now = event->position().toPoint();
    const QPoint moved = now - m_dragAnchor;
    m_dragAnchor = now;
    // The scroll value moves against the mouse, so dragging right by 10 pixels lowers the
    // horizontal value by 10 and the picture follows the hand.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
}

void PictureView::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    viewport()->setCursor(Qt::OpenHandCursor);
    m_rest.start();
}

void PictureView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || !hasPicture()) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // One notch is one zoom step; a touchpad's finer steps add up to it.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    m_fitting = false;
    zoomAround(m_zoom * std::pow(kZoomStep, notches), event->position().toPoint());
    event->accept();
}

void PictureView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // Plus or Equal zooms in, Minus zooms out, 0 fits the picture, and 1 shows it at 100%.
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        return;
    case Qt::Key_Minus:
        zoomOut();
        return;
    case Qt::Key_0:
        fitPicture();
        return;
    case Qt::Key_1:
        setZoom(100);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}
