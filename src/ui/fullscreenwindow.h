#pragma once

#include <QDialog>
#include <QPoint>
#include <QSize>
#include <QStringList>

class QLabel;
class QMenu;
class QScrollArea;

// The full-screen window: the pictures of one gallery page on a black
// ground, browsed with Page Up and Page Down, the arrows, a context menu and
// the mouse. Made for one use and shown modally.
class FullScreenWindow : public QDialog
{
    Q_OBJECT

public:
    // `pagePaths` are the page's pictures in page order; `index` the one
    // shown first (brought inside the page).
    FullScreenWindow(QStringList pagePaths, int index, QWidget *parent = nullptr);

    // Where a picture of `picture` size is placed in a client area of
    // `client` size: centred, but never left of or above the origin.
    static QPoint PicturePlace(const QSize &client, const QSize &picture);
    // The client area a picture of `picture` size gets in a window of
    // `window` size: the whole of it, less a scroll bar's `barExtent` on
    // each side the picture overflows (a bar taking room may make the other
    // needed too). Read from the picture's own size, never from the scroll
    // bars the picture before it needed.
    static QSize ClientArea(const QSize &window, const QSize &picture, int barExtent);
    // Pixels one arrow key scrolls.
    static constexpr int kKeyScroll = 16;

    int currentIndex() const { return m_index; }
    int count() const { return int(m_paths.size()); }
    QScrollArea *scrollArea() const { return m_scrollBox; }
    QWidget *picturePanel() const { return m_panel; }
    QLabel *pictureLabel() const { return m_image; }
    // The short message shown in place of a picture that cannot be read.
    QLabel *failureNote() const { return m_note; }
    QMenu *contextMenu() const { return m_menu; }

    void PreviousPicture();
    void NextPicture();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture(int index);
    void placePicture();

    QStringList m_paths;
    int m_index = 0;
    QScrollArea *m_scrollBox = nullptr;
    QWidget *m_area = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_image = nullptr;
    QLabel *m_note = nullptr;
    QMenu *m_menu = nullptr;
    QSize m_pictureSize;
    bool m_dragging = false;
    QPoint m_dragAnchor;
};

// Opens the full-screen window on the page's pictures and returns when it
// is closed; nothing happens for an empty page.
void OpenFullScreen(QWidget *parent, const QStringList &pagePaths, int index);
