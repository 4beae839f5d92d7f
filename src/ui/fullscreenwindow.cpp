/*
 * Shows the pictures of one gallery page one at a time in a frameless, black, screen-sized dialog.
 * The constructor builds a scroll area around a plain area widget, which holds the picture panel
 * (with the label carrying the pixmap) and a note label shown instead of a picture that cannot be
 * read, then loads the first picture. showPicture reads a file into m_picture and clears the shown
 * size. placePicture then works out the shown size, scales only when that size changes, centres
 * the panel and sizes the area so scroll bars appear only where the picture overflows. Keys, the
 * context menu and an event filter on the viewport and the picture label drive browsing, switching
 * between fitted and actual size, and drag scrolling; showEvent and resizeEvent place the picture
 * and the key hint again.
 */
#include "ui/fullscreenwindow.h"

#include <QAction>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

// The index is clamped into the page, so 9 on a five-picture page becomes 4; with no paths the
// upper bound is max(0, -1) = 0, and showPicture then stops at its range check.
FullScreenWindow::FullScreenWindow(QStringList pagePaths, int index, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_paths(std::move(pagePaths))
    , m_index(std::clamp(index, 0, std::max(0, int(m_paths.size()) - 1)))
{
    setObjectName(QStringLiteral("TForm2"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::Base, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    setAutoFillBackground(true);
    // primaryScreen() is null when there is no screen; the geometry is then left as it is.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());

    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    // The area keeps the size placePicture gives it, so the scroll area shows bars only when that
    // size is larger than the viewport.
    m_scrollBox->setWidgetResizable(false);
    m_scrollBox->setPalette(black);
    // Half of kKeyScroll, 8 pixels, because Up and Down in keyPressEvent move two single steps:
    // one press scrolls 16 pixels.
    m_scrollBox->horizontalScrollBar()->setSingleStep(kKeyScroll / 2);
    m_scrollBox->verticalScrollBar()->setSingleStep(kKeyScroll / 2);
    // The window takes the keys, not the scroll box; the wheel browses a
    // fitted picture and scrolls one at its own size.
    m_scrollBox->setFocusPolicy(Qt::NoFocus);
    // The viewport filter sees wheel events before the scroll area scrolls with them; eventFilter
    // decides between browsing and scrolling.
    m_scrollBox->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollBox);

    m_area = new QWidget;
    m_area->setPalette(black);
    m_area->setAutoFillBackground(true);
    m_panel = new QWidget(m_area);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_image = new QLabel(m_panel);
    m_image->setObjectName(QStringLiteral("Image1"));
    // The label filter supplies the double-click that closes the window and the left-button drag
    // that scrolls.
    m_image->installEventFilter(this);
    m_note = new QLabel(m_area);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setPalette(black);
    m_note->hide();
    m_scrollBox->setWidget(m_area);

    m_menu = new QMenu(this);
    QAction *previous = m_menu->addAction(QStringLiteral("&Previous Picture"));
    QAction *next = m_menu->addAction(QStringLiteral("&Next Picture"));
    m_menu->addSeparator();
    QAction *exit = m_menu->addAction(QStringLiteral("E&xit"));
    connect(previous, &QAction::triggered, this, &FullScreenWindow::previousPicture);
    connect(next, &QAction::triggered, this, &FullScreenWindow::nextPicture);
    connect(exit, &QAction::triggered, this, &FullScreenWindow::close);
    // Right-clicks emit customContextMenuRequested with a point in this window's coordinates;
    // mapToGlobal turns it into screen coordinates for popup.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_menu->popup(mapToGlobal(at)); });
    // With no menu of its own, the scroll box leaves context menu handling to its parent, this
    // window.
    m_scrollBox->setContextMenuPolicy(Qt::NoContextMenu);

    // Nothing on a black screen says how to leave it or go on: a hint does,
    // and goes out of the way before the pictures are looked at.
    m_hint = new QLabel(QStringLiteral("←/→ or Space: next · 1: actual size · 0: fit · Esc leaves"), this);
    m_hint->setObjectName(QStringLiteral("KeyHint"));
    m_hint->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(40, 40, 40, 200); "
                                         "border-radius: 6px; padding: 8px 14px; }"));
    // The hint lets clicks and drags through to whatever lies beneath it.
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Gives the label its text size before placeHint centres it.
    m_hint->adjustSize();
    m_hintWait.setSingleShot(true);
    m_hintWait.setInterval(kHintMs);
    connect(&m_hintWait, &QTimer::timeout, this, &FullScreenWindow::fadeHint);

    // Loaded before the window is shown; showEvent places it again once the window has its
    // full-screen geometry.
    showPicture(m_index);
}

// Pictures that fit, and empty sizes, come back unchanged, so pictures are never enlarged.
// Otherwise the picture is scaled down with its shape kept: 4000x3000 in 1920x1080 gives
// 1440x1080. expandedTo keeps a very thin picture visible: 10000x1 in 1000x1000 scales to 1000x0
// and becomes 1000x1.
QSize FullScreenWindow::fitSize(const QSize &picture, const QSize &room)
{
    if (picture.isEmpty() || room.isEmpty() || (picture.width() <= room.width() && picture.height() <= room.height()))
        return picture;
    return picture.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

void FullScreenWindow::fadeHint()
{
    // Stopping the wait means a direct call is not followed by a second fade when the timer fires.
    m_hintWait.stop();
    auto *effect = new QGraphicsOpacityEffect(m_hint);
    m_hint->setGraphicsEffect(effect);
    // Both the effect and the animation are children of the hint. DeleteWhenStopped frees the
    // animation once it finishes, and the hint is then hidden.
    auto *fade = new QPropertyAnimation(effect, "opacity", m_hint);
    fade->setDuration(400);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, m_hint, &QWidget::hide);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void FullScreenWindow::placeHint()
{
    // Centred across; the bottom edge sits a twelfth of the window height above the bottom.
    // Example: a 1080-high window and a 40-high hint give y = 1080 - 40 - 90 = 950.
    m_hint->move((width() - m_hint->width()) / 2, height() - m_hint->height() - height() / 12);
    // Keeps the hint above the scroll box, which is a sibling added earlier.
    m_hint->raise();
}

// Example: a 1440x1080 picture in a 1920x1080 client lands at (240, 0). A picture wider than the
// client would get a negative left, which is clamped to 0 so its left edge stays reachable by
// scrolling.
QPoint FullScreenWindow::picturePlace(const QSize &client, const QSize &picture)
{
    // Integer halves cut toward zero, as the placement always did.
    const int left = client.width() / 2 - picture.width() / 2;
    const int top = client.height() / 2 - picture.height() / 2;
    return QPoint(std::max(0, left), std::max(0, top));
}

// Example with a 16-pixel bar: a 2000x1070 picture in 1920x1080 overflows across, so a horizontal
// bar is needed. That leaves 1064 rows, fewer than 1070, so a vertical bar is needed too, and the
// client is 1904x1064.
QSize FullScreenWindow::clientArea(const QSize &window, const QSize &picture, int barExtent)
{
    bool across = picture.width() > window.width();
    bool down = picture.height() > window.height();
    // Twice: the room one bar takes can make the picture overflow the other way.
    for (int pass = 0; pass < 2; ++pass) {
        across = across || picture.width() > window.width() - (down ? barExtent : 0);
        down = down || picture.height() > window.height() - (across ? barExtent : 0);
    }
    return QSize(window.width() - (down ? barExtent : 0), window.height() - (across ? barExtent : 0));
}

void FullScreenWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each show starts at the top-left, lays out for the real window size and shows the hint again
    // with a fresh wait.
    m_scrollBox->horizontalScrollBar()->setValue(0);
    m_scrollBox->verticalScrollBar()->setValue(0);
    placePicture();
    placeHint();
    m_hint->show();
    m_hintWait.start();
}

void FullScreenWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placePicture();
    placeHint();
}

// Actual size is switched off for every picture, so 1 must be pressed again after browsing.
void FullScreenWindow::showPicture(int index)
{
    m_image->setVisible(true);
    m_actualSize = false;
    if (index < 0 || index >= m_paths.size())
        return;
    QImageReader reader(m_paths.at(index));
    // Applies the orientation stored in the file, so the picture is read upright.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    // m_picture is left null, so setActualSize does nothing while the note is shown.
    if (picture.isNull()) {
        // The window stays usable: the keys and the menu still browse and close.
        m_picture = {};
        m_pictureSize = {};
        m_image->clear();
        m_panel->hide();
        m_note->setText(
            QStringLiteral("Cannot show %1: %2").arg(QFileInfo(m_paths.at(index)).fileName(), reader.errorString()));
        m_note->adjustSize();
        m_note->show();
        placePicture();
        return;
    }
    m_note->hide();
    m_picture = picture;
    // Clearing the shown size makes placePicture set the new pixmap even when it has the same size
    // as the last picture.
    m_pictureSize = {};
    m_image->clear();
    m_panel->show();
    placePicture();
}

void FullScreenWindow::setActualSize(bool actual)
{
    // Does nothing without a readable picture or when the mode is unchanged; a real switch scrolls
    // back to the top-left.
    if (m_picture.isNull() || actual == m_actualSize)
        return;
    m_actualSize = actual;
    m_scrollBox->horizontalScrollBar()->setValue(0);
    m_scrollBox->verticalScrollBar()->setValue(0);
    placePicture();
}

void FullScreenWindow::placePicture()
{
    // The viewport still has the room the last picture's scroll bars left
    // it: the new picture is placed by its own size in the whole window.
    const QSize whole = m_scrollBox->maximumViewportSize();
    // The note is centred in an area exactly the size of the viewport, so no scroll bars show.
    if (m_note->isVisible()) {
        m_area->resize(whole);
        m_note->move(picturePlace(whole, m_note->size()));
        return;
    }
    // Scaled once for the room it gets, not at every paint.
    const QSize shown = m_actualSize ? m_picture.size() : fitSize(m_picture.size(), whole);
    // Resizes that leave the shown size the same cost no rescaling; a picture shown at its own
    // size uses the image unscaled.
    if (shown != m_pictureSize) {
        m_pictureSize = shown;
        m_image->setPixmap(QPixmap::fromImage(
            shown == m_picture.size() ? m_picture
                                      : m_picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        m_image->resize(m_pictureSize);
        m_panel->resize(m_pictureSize);
    }
    // The bar width comes from the scroll area's style, so clientArea subtracts what the bars will
    // really take.
    const int barExtent = m_scrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scrollBox);
    const QSize client = clientArea(whole, m_pictureSize, barExtent);
    const QPoint place = picturePlace(client, m_pictureSize);
    m_panel->move(place);
    // The area is at least the client size so the centring holds, and grows to reach the picture's
    // far edges so the bars can scroll there. Example: a 3000x2000 picture at its own size in
    // 1920x1080 with 16-pixel bars gets client 1904x1064, is placed at (0, 0) and makes the area
    // 3000x2000.
    m_area->resize(std::max(client.width(), place.x() + m_pictureSize.width()),
                   std::max(client.height(), place.y() + m_pictureSize.height()));
}

void FullScreenWindow::previousPicture()
{
    showPictureAt(m_index - 1);
}

void FullScreenWindow::nextPicture()
{
    showPictureAt(m_index + 1);
}

// Indexes outside the page and the current index are ignored, so Home on the first picture changes
// nothing, not even the actual-size mode.
void FullScreenWindow::showPictureAt(int index)
{
    // The ends of the page stop the browsing; they do not wrap round.
    if (index < 0 || index > count() - 1 || index == m_index)
        return;
    m_index = index;
    m_scrollBox->horizontalScrollBar()->setValue(0);
    m_scrollBox->verticalScrollBar()->setValue(0);
    showPicture(m_index);
}

// Left and Right browse instead of scrolling across; horizontal scrolling is left to dragging and
// the bars. Any other key is ignored, so it goes to the parent widget instead of QDialog's own
// handling.
void FullScreenWindow::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *down = m_scrollBox->verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Backspace:
        previousPicture();
        return;
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Space:
        nextPicture();
        return;
    case Qt::Key_Home:
        showPictureAt(0);
        return;
    case Qt::Key_End:
        showPictureAt(count() - 1);
        return;
    case Qt::Key_1:
        setActualSize(true);
        return;
    case Qt::Key_0:
        setActualSize(false);
        return;
    case Qt::Key_Up:
        down->setValue(down->value() - 2 * down->singleStep());
        return;
    case Qt::Key_Down:
        down->setValue(down->value() + 2 * down->singleStep());
        return;
    default:
        event->ignore();
    }
}

bool FullScreenWindow::eventFilter(QObject *watched, QEvent *event)
{
    // In fitted mode the wheel browses: turning it down (negative y) goes to the next picture,
    // turning it up to the previous one. A purely sideways turn is swallowed without action. At
    // actual size the event passes on and the scroll area scrolls.
    if (watched == m_scrollBox->viewport() && event->type() == QEvent::Wheel && !m_actualSize) {
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (delta < 0)
            nextPicture();
        else if (delta > 0)
            previousPicture();
        return true;
    }
    if (watched != m_image)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        close();
        return true;
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            m_dragging = true;
            m_dragAnchor = mouse->position().toPoint();
        }
        // Only the left button is taken; other presses go on to the label's own handling.
        return mouse->button() == Qt::LeftButton;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            return false;
        // Measured on the picture, so the grabbed point stays under the pointer.
        const QPoint pointer = static_cast<QMouseEvent *>(event)->position().toPoint();
        QScrollBar *across = m_scrollBox->horizontalScrollBar();
        QScrollBar *down = m_scrollBox->verticalScrollBar();
        // Pointer positions are in label coordinates, and scrolling moves the label. Example:
        // grabbed at x 100, the pointer moves to 90, so the view scrolls 10 right and the same
        // picture point is back under x 100. That is why the anchor never needs updating.
        across->setValue(across->value() + m_dragAnchor.x() - pointer.x());
        down->setValue(down->value() + m_dragAnchor.y() - pointer.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The release is not swallowed, so the label still receives it.
        m_dragging = false;
        return false;
    default:
        return false;
    }
}

void openFullScreen(QWidget *parent, const QStringList &pagePaths, int index)
{
    if (pagePaths.isEmpty())
        return;
    // The window lives on the stack; exec returns when it closes, and it is destroyed when this
    // function returns.
    FullScreenWindow window(pagePaths, index, parent);
    window.setWindowState(window.windowState() | Qt::WindowFullScreen);
    window.exec();
}
