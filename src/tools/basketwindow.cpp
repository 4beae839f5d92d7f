/*
 * Builds the small always-on-top drop window: a sunken frame holding two face pictures, of which
 * one shows at a time, a marker picture and a pop-up menu. The controller's command states drive
 * the menu items and the idle or busy face, and its substrings signal drives the marker. A
 * DropTarget hands each drop to dropText. A web address there opens a DownloadDialog and a local
 * file only brings a warning. Other text goes to the controller as substrings, after which the
 * page it came from is offered for download.
 */
#include "tools/basketwindow.h"

#include "html/substrings.h"
#include "search/controller/controller.h"
#include "tools/browserwindows.h"
#include "tools/downloaddialog.h"
#include "tools/droptarget.h"
#include "ui/commandreason.h"
#include "ui/icons.h"
#include "ui/messageboxprompts.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace {
constexpr int kFaceSize = 28;
const QRect kMarkerPlace(15, 24, 17, 9);

// Each picture is a label that only draws; its pixmap is rendered from the icon once, at the size
// given here, and is not refreshed later.
QLabel *face(const QIcon &icon, QSize size, QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(icon.pixmap(size));
    // The basket itself takes the presses, the menu and the drops.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

// The address finder starts as findBrowserAddresses, so the real desktop is asked unless
// setBrowserAddressFinder replaces it.
BasketWindow::BasketWindow(Controller &controller)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_controller(controller)
    , m_findBrowserAddresses(findBrowserAddresses)
{
    setObjectName(QStringLiteral("Tmybasket"));
    // Closing the main window ends the program even while the basket shows.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(kSize, kSize);
    // A small picture on top of everything says nothing by itself.
    setToolTip(QStringLiteral("Lumora's basket: drop a link or address from the browser here to get its "
                              "pictures, or words to look for in links. Right-click for more; drag to move."));

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Panel1"));
    m_frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_frame->setLineWidth(1);
    m_frame->setGeometry(rect());
    // The frame lets mouse events through, so presses, drags, double-clicks and the context menu
    // reach the basket window itself.
    m_frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QRect inside = m_frame->contentsRect();
    m_basketFace = face(basketImage(), QSize(kFaceSize, kFaceSize), m_frame, "Image1");
    // Both faces fill the same inside rectangle; setBasketIdle keeps exactly one of them visible.
    m_basketFace->setGeometry(inside);
    m_busyFace = face(basketBusyImage(), QSize(kFaceSize, kFaceSize), m_frame, "Image3");
    m_busyFace->setGeometry(inside);
    m_busyFace->hide();
    m_substringsMarker = face(substringsMarkerImage(), kMarkerPlace.size(), m_frame, "Image2");
    m_substringsMarker->setGeometry(kMarkerPlace);
    // Hidden until showSubstringsMarker finds substring text in the controller.
    m_substringsMarker->hide();

    buildMenu();

    // Drops land on the basket's face; they are refused while a search runs.
    auto *textDrop = new DropTarget(this, [this] { return m_idle; });
    connect(textDrop, &DropTarget::dropped, this, &BasketWindow::dropText);

    // The current states are applied at once, before any change signal, so the faces and menu
    // match the controller from the start; this also replaces the disabled states buildMenu gave.
    applyCommandStates(m_controller.commandStates());
    connect(&m_controller, &Controller::commandStatesChanged, this, &BasketWindow::applyCommandStates);
    showSubstringsMarker();
    connect(&m_controller, &Controller::substringsChanged, this, [this] { showSubstringsMarker(); });
}

BasketWindow::~BasketWindow() = default;

void BasketWindow::buildMenu()
{
    BasketMenu &m = m_menu;
    m.contextMenu = new QMenu(this);
    m.contextMenu->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu *run = m.contextMenu->addMenu(QStringLiteral("&Run"));
    m.runMenu = run->menuAction();
    m.runMenu->setObjectName(QStringLiteral("Run1"));
    const auto item = [](QMenu *menu, const char *caption, const char *name) {
        QAction *action = menu->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    m.getAnyPictures = item(run, "Get &any picture", "Getanypicture1");
    m.getThumbnails = item(run, "Get &thumbnails", "Getthumbnails1");
    m.getBigPictures = item(run, "Get &big size pictures", "Getbigsizepictures1");
    // These three start disabled; the constructor's applyCommandStates call right after buildMenu
    // sets their real state.
    m.getBigPictures->setEnabled(false);
    m.continueSearch = item(m.contextMenu, "&Continue", "Continue1");
    m.continueSearch->setEnabled(false);
    m.stopSearch = item(m.contextMenu, "&Stop", "Stop1");
    m.stopSearch->setEnabled(false);
    m.contextMenu->addSeparator();
    m.clearSubstrings = item(m.contextMenu, "Clea&r substrings", "Clearsubstrings1");
    m.showBasketWindow = item(m.contextMenu, "&Display basket window", "Displaybasketwindow1");
    // Whoever sees this item sees the basket: its mark stays.
    m.showBasketWindow->setCheckable(true);
    m.showBasketWindow->setChecked(true);
    connect(m.showBasketWindow, &QAction::triggered, m.showBasketWindow,
            [action = m.showBasketWindow] { action->setChecked(true); });
    m.contextMenu->addSeparator();
    m.exitProgram = item(m.contextMenu, "&Exit", "Exit1");

    connect(m.clearSubstrings, &QAction::triggered, this, [this] { m_controller.clearSubstrings(); });
}

void BasketWindow::applyCommandStates(const CommandStates &states)
{
    m_menu.runMenu->setEnabled(states.runEnabled);
    enableCommand(m_menu.getBigPictures, states.getBigPicturesEnabled, states.shownSearchWaits);
    enableCommand(m_menu.continueSearch, states.continueEnabled, states.shownSearchWaits);
    m_menu.stopSearch->setEnabled(states.stopEnabled);
    // The same flag picks the face: while drops are refused the busy face shows and DropTarget
    // turns drags away.
    setBasketIdle(states.basketAcceptsDrops);
}

void BasketWindow::setBasketIdle(bool idle)
{
    m_idle = idle;
    m_basketFace->setVisible(idle);
    m_busyFace->setVisible(!idle);
    // Keeps the marker stacked above both faces, whichever of them is now shown.
    m_substringsMarker->raise();
}

void BasketWindow::showSubstringsMarker()
{
    // Shown exactly when the controller holds a non-empty substring text.
    m_substringsMarker->setVisible(!m_controller.substringText().isEmpty());
}

QList<DownloadDialog *> BasketWindow::downloadDialogs() const
{
    // offerDownload makes every dialog a direct child, so this lists the dialogs still alive, in
    // the order they became children.
    return findChildren<DownloadDialog *>(Qt::FindDirectChildrenOnly);
}

void BasketWindow::offerDownload(const QString &address)
{
    // The basket owns the dialog until its own button closes it.
    auto *TForm555Dialog = new DownloadDialog(address, this);
    // The dialog's choice leaves the basket as its own downloadChosen signal, with the same
    // address and kind.
    connect(TForm555Dialog, &DownloadDialog::downloadChosen, this, &BasketWindow::downloadChosen);
    TForm555Dialog->show();
    // Placing needs the basket's on-screen geometry; with the basket hidden the window system
    // chooses the dialog's place.
    if (isVisible())
        placeBeside(TForm555Dialog);
    TForm555Dialog->raise();
    if (isVisible())
        raise();
}

void BasketWindow::placeBeside(QWidget *dialog) const
{
    // Beside the basket, not under it: the basket stays in front and would
    // hide the buttons. Each further dialog a little further out and lower.
    const QRect basket = frameGeometry();
    // The new dialog is already a child, so the count includes it: the first dialog gets cascade
    // 0, the third 48, which puts its top-right corner 56 pixels left of the basket and 48 below
    // the basket's top.
    const int cascade = 24 * int(downloadDialogs().size() - 1);
    QRect place(QPoint(), dialog->frameGeometry().size());
    place.moveTopRight(QPoint(basket.left() - 8 - cascade, basket.top() + cascade));
    if (const QScreen *desktop = screen()) {
        const QRect room = desktop->availableGeometry();
        // Off the left edge, the dialog moves to the basket's right with the same gap and cascade:
        // a basket spanning x 0 to 35 with cascade 24 puts its left at 67.
        if (place.left() < room.left())
            place.moveLeft(basket.right() + 8 + cascade);
        if (place.bottom() > room.bottom())
            place.moveBottom(room.bottom());
        // The top is clamped after the bottom, so a dialog taller than the screen keeps its title
        // bar reachable.
        place.moveTop(std::max(place.top(), room.top()));
    }
    dialog->move(place.topLeft());
}

QString BasketWindow::localFileDropText(const QString &file)
{
    return QStringLiteral("%1 is a file of this computer. The basket takes a link or an address dragged from the "
                          "browser, or words to look for in links; nothing was changed.")
        .arg(QUrl(file).isLocalFile() ? QUrl(file).toLocalFile() : file);
}

void BasketWindow::dropText(const DroppedData &dropped)
{
    // dropText is public, so the idle rule is kept here as well as in DropTarget.
    if (!m_idle)
        return;
    const QString &text = dropped.text;
    // A web address goes straight to the download choice and leaves the substrings untouched.
    if (isWebAddress(text)) {
        offerDownload(text);
        return;
    }
    // A file from the file manager carries its path as text: taken as words
    // to look for it would quietly replace the substrings.
    const QString first = text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    // A file URL counts, or an absolute path that exists on disk; other text starting with a slash
    // still becomes substrings.
    if (QUrl(first).isLocalFile() || (first.startsWith(QLatin1Char('/')) && QFileInfo::exists(first))) {
        MessageBoxPrompts prompts;
        prompts.setParent(this);
        prompts.warnAbout(QStringLiteral("Basket"), localFileDropText(first));
        return;
    }
    // A refused text leaves both the substrings and the last addresses as they were.
    if (!m_controller.setDroppedSubstrings(text))
        return;
    // The page the text came from: the drop may name it; otherwise the
    // browser in front shows it.
    m_lbIEURL = dropped.addresses;
    // Addresses carried by the drop win; the desktop browsers are asked only when it carried none
    // and a finder is set.
    if (m_lbIEURL.isEmpty() && m_findBrowserAddresses)
        m_lbIEURL = m_findBrowserAddresses();
    if (!m_lbIEURL.isEmpty())
        offerDownload(m_lbIEURL.constFirst());
}

// Moving and opening.

void BasketWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The window manager's own move, as a title bar would start it.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_moving = true;
    // A press at (500, 300) on a frame whose top-left is (480, 290) keeps (20, 10); a later
    // pointer at (600, 400) moves the window to (580, 390).
    m_grabOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void BasketWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Moves only during a drag begun here while the left button is still held.
    if (m_moving && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_grabOffset);
}

void BasketWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_moving = false;
    QWidget::mouseReleaseEvent(event);
}

void BasketWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A busy basket ignores double-clicks.
    if (event->button() == Qt::LeftButton && m_idle)
        Q_EMIT mainWindowWanted();
}

void BasketWindow::contextMenuEvent(QContextMenuEvent *event)
{
    // popup does not block, so the event handler returns at once while the menu stays open.
    m_menu.contextMenu->popup(event->globalPos());
}
