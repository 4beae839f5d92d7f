#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QTimer>

class QLabel;
class QMenu;
class QScrollArea;

// The full-screen window: the pictures of one gallery page on a black
// ground, each fitted to the screen (never enlarged), browsed with the
// arrows, Space and Backspace, Page Up and Page Down, Home and End, the
// wheel, a context menu and the mouse; 1 shows a picture at its own size, to scroll
// with the Up and Down keys and the mouse, 0 fits it again. A short hint
// on entry names the keys, then fades. Made for one use and shown modally.
class FullScreenWindow : public QDialog
{
    Q_OBJECT

public:
    // `pagePaths` are the page's pictures in page order; `index` the one
    // shown first (brought inside the page).
    FullScreenWindow(QStringList pagePaths, int index, QWidget *parent = nullptr);

    // Where a picture of `picture` size is placed in a client area of
    // `client` size: centred, but never left of or above the origin.
    static QPoint picturePlace(const QSize &client, const QSize &picture);
    // The client area a picture of `picture` size gets in a window of
    // `window` size: the whole of it, less a scroll bar's `barExtent` on
    // each side the picture overflows (a bar taking room may make the other
    // needed too). Read from the picture's own size, never from the scroll
    // bars the picture before it needed.
    static QSize clientArea(const QSize &window, const QSize &picture, int barExtent);
    // The size a picture is shown at in `room`: its own when it fits,
    // otherwise the largest of its shape inside.
    static QSize fitSize(const QSize &picture, const QSize &room);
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
    // The key hint shown on entry, and the wait before it fades.
    QLabel *keyHint() const { return m_hint; }
    const QTimer &hintWait() const { return m_hintWait; }
    static constexpr int kHintMs = 2500;
    bool showsActualSize() const { return m_actualSize; }

    void previousPicture();
    void nextPicture();
    void showPictureAt(int index);
    void fadeHint();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture(int index);
    void placePicture();
    void placeHint();
    void setActualSize(bool actual);

    QStringList m_paths;
    int m_index = 0;
    QScrollArea *m_scrollBox = nullptr;
    QWidget *m_area = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_image = nullptr;
    QLabel *m_note = nullptr;
    QMenu *m_menu = nullptr;
    QLabel *m_hint = nullptr;
    QTimer m_hintWait;
    QImage m_picture;
    // The picture is shown at its own size, not fitted; for this picture only.
    bool m_actualSize = false;
    // The size the picture is shown at.
    QSize m_pictureSize;
    bool m_dragging = false;
    QPoint m_dragAnchor;
};

// Opens the full-screen window on the page's pictures and returns when it
// is closed; nothing happens for an empty page.
void openFullScreen(QWidget *parent, const QStringList &pagePaths, int index);
