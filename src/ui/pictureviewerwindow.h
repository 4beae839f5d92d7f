#pragma once

#include "ui/pictureview.h"

#include <QDockWidget>

class PictureShowRequest;
class QAction;
class QLabel;
class QStackedWidget;

// The "Picture" tool window, docked in the main window: a tool bar over the
// picture view, which a blank cover hides until the first picture. Closing
// it deletes it: turning the picture on again makes a new one.
class PictureViewerWindow : public QDockWidget
{
    Q_OBJECT

public:
    explicit PictureViewerWindow(PictureShowRequest &requests, QWidget *parent = nullptr);

    PictureView *view() const { return m_view; }
    bool coverVisible() const;
    QAction *ordinarySizeAction() const { return m_ordinary; }
    QAction *zoomAction() const { return m_zoom; }
    QAction *resetZoomAction() const { return m_reset; }
    QAction *fitAction() const { return m_fit; }
    QAction *keepZoomAction() const { return m_keepZoom; }
    QAction *enlargeSmallAction() const { return m_enlargeSmall; }
    // The zoom in figures, "100 %".
    QLabel *zoomFigure() const { return m_zoomFigure; }

    void showCurrentPicture();
    void fitPicture();
    void resetZoom();
    // Empties the view and forgets its picture.
    void clearPicture();
    void setMouseMode(PictureView::MouseMode mode);
    // A picture a search has just saved: shown at once from the scroll
    // origin, and kept as the current picture.
    void showSavedPicture(const QString &filePath);

public Q_SLOTS:
    // Shows the picture on the next turn of the event loop; several requests
    // before then give one load, of the last.
    void showPicture(const QString &filePath);

Q_SIGNALS:
    void closed();
    // A file was read into the view.
    void pictureLoaded(const QString &filePath);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void hideCover();
    bool load(const QString &filePath);
    void viewResized();
    void showZoomFigure();

    PictureShowRequest &m_requests;
    QStackedWidget *m_pages = nullptr;
    PictureView *m_view = nullptr;
    QAction *m_ordinary = nullptr;
    QAction *m_zoom = nullptr;
    QAction *m_reset = nullptr;
    QAction *m_fit = nullptr;
    QAction *m_keepZoom = nullptr;
    QAction *m_enlargeSmall = nullptr;
    QLabel *m_zoomFigure = nullptr;
    // The show asked for is of a picture just saved: it starts at the
    // picture's top left corner.
    bool m_savedPictureShown = false;
};
