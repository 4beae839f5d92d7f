#pragma once

#include <QAbstractScrollArea>
#include <QFutureWatcher>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include <memory>

class QMovie;

// The picture inside the Picture window: a scrolled view of one picture at
// a zoom. Moving and zooming draw with Qt's fast scaling; once the mouse
// rests the visible region is drawn again with the Lanczos-3 filter, on a
// worker thread, so a large picture never holds up the window.
// Animated pictures play. Each new picture is fitted to the view unless the
// user keeps a zoom: a zoom chosen for one picture is for that picture only.
// Ctrl+wheel zooms about the pointer while the plain wheel scrolls, as in a
// document: the view sits in a window beside the gallery, where the wheel
// scrolls everywhere else too. +, -, 0 (fit) and 1 (100 %) zoom by keys.
class PictureView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class MouseMode
    {
        Ordinary,
        Zoom
    };

    explicit PictureView(QWidget *parent = nullptr);
    ~PictureView() override;

    // Reads the file, its format told by its contents; false, with the view
    // unchanged, when it cannot be read. Another picture is fitted, unless
    // the zoom is kept; the same file read again keeps its zoom.
    bool loadFile(const QString &filePath);
    // No picture: only the background.
    void clear();
    bool hasPicture() const { return !m_picture.isNull(); }
    QSize pictureSize() const { return m_picture.size(); }

    // Per cent of the picture's own size.
    double zoom() const { return m_zoom * 100.0; }
    void setZoom(double percent);
    void zoomIn();
    void zoomOut();
    // The largest zoom showing the whole picture, never above 100 % unless
    // small pictures are enlarged; kept through resizes until the zoom is
    // set otherwise (by setZoom, a key, the wheel or the mouse). Without a
    // picture only that choice is kept.
    void fitPicture();
    bool fitsPictures() const { return m_fitting; }
    // Whether the zoom of one picture is kept for the pictures after it.
    void setKeepZoom(bool keep) { m_keepZoom = keep; }
    bool keepsZoom() const { return m_keepZoom; }
    // Whether fitting may blow a picture smaller than the view up past 100 %.
    void setEnlargeSmall(bool enlarge);
    bool enlargesSmall() const { return m_enlargeSmall; }
    void scrollToOrigin();

    MouseMode mouseMode() const { return m_mouseMode; }
    void setMouseMode(MouseMode mode);

    // Whether the visible region is drawn with the fine filter yet.
    bool isSharp() const;
    // How long the mouse must rest before the fine drawing.
    static constexpr int kRestMs = 150;

Q_SIGNALS:
    // The visible area changed size.
    void resized();
    // The zoom changed, in per cent.
    void zoomChanged(double percent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QSize zoomedSize() const;
    // Where the zoomed picture's origin lies in the viewport: centred while
    // it is smaller than the view, scrolled otherwise.
    QPoint pictureOrigin() const;
    QRect visibleRegion() const;
    void updateScrollBars();
    void zoomAround(double zoom, const QPoint &viewportPoint);
    void fitNow();
    bool readFile(const QString &filePath);
    void pictureChanged();
    void drawSharp();
    void sharpDrawn();

    QImage m_picture;
    std::unique_ptr<QMovie> m_movie;
    double m_zoom = 1.0;
    bool m_fitting = true;
    bool m_keepZoom = false;
    bool m_enlargeSmall = false;
    // The file shown, to tell a new picture from the same one read again.
    QString m_filePath;
    MouseMode m_mouseMode = MouseMode::Ordinary;
    bool m_dragging = false;
    QPoint m_dragAnchor;
    // The Lanczos drawing of `m_sharpRegion` at `m_sharpZoom`.
    QImage m_sharp;
    QRect m_sharpRegion;
    double m_sharpZoom = 0;
    QTimer m_rest;
    // The fine drawing under way, of which picture, region and zoom.
    QFutureWatcher<QImage> m_sharpWork;
    quint64 m_pictureGeneration = 0;
    quint64 m_workGeneration = 0;
    QRect m_workRegion;
    double m_workZoom = 0;
};
