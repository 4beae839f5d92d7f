#pragma once

#include "tools/droppeddata.h"

#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class Controller;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class DownloadDialog;
struct CommandStates;

// The basket's pop-up menu ("PopupMenu1"; each item keeps the form's name as
// its objectName). The run items and their twins in the main window are
// enabled together; the main window carries them out.
struct BasketMenu
{
    QMenu *contextMenu = nullptr;
    QAction *runMenu = nullptr;
    QAction *getAnyPictures = nullptr;
    QAction *getThumbnails = nullptr;
    QAction *getBigPictures = nullptr;
    QAction *continueSearch = nullptr;
    QAction *stopSearch = nullptr;
    QAction *clearSubstrings = nullptr;
    QAction *showBasketWindow = nullptr;
    QAction *exitProgram = nullptr;
};

// The basket: a tiny borderless window above all others that takes
// addresses and text dropped from a browser. An address leads to the
// "Download" choice; a text becomes the substrings, and the address of the
// browser in front, when it can be found, leads to the choice too.
class BasketWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSize = 36;

    // No parent: the basket belongs to the desktop, not to the main window,
    // so it stays up when the main window is minimised.
    explicit BasketWindow(Controller &controller);
    ~BasketWindow() override;

    const BasketMenu &menu() const { return m_menu; }
    QLabel *basketFace() const { return m_basketFace; }
    QLabel *substringsMarker() const { return m_substringsMarker; }
    QLabel *busyFace() const { return m_busyFace; }
    QFrame *frame() const { return m_frame; }
    bool acceptsDrops() const { return m_idle; }
    // The addresses the last text drop found in the browsers.
    const QStringList &lbIEURL() const { return m_lbIEURL; }
    // The download choices open now, oldest first.
    QList<DownloadDialog *> downloadDialogs() const;

    // Where the browsers' addresses come from (findBrowserAddresses unless
    // a test gives its own).
    void setBrowserAddressFinder(std::function<QStringList()> finder) { m_findBrowserAddresses = std::move(finder); }

    void setBasketIdle(bool idle);
    void offerDownload(const QString &address);
    // A web address offers its download; a local file is refused with
    // localFileDropText; other text becomes the substrings.
    void dropText(const DroppedData &dropped);
    static QString localFileDropText(const QString &file);

Q_SIGNALS:
    // A choice's "&Ok": start a search on address from the URL box.
    void downloadChosen(const QString &address, bool thumbnails);
    // A double-click on the idle face.
    void mainWindowWanted();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildMenu();
    void applyCommandStates(const CommandStates &states);
    void showSubstringsMarker();
    void placeBeside(QWidget *dialog) const;

    Controller &m_controller;
    BasketMenu m_menu;
    QFrame *m_frame = nullptr;
    QLabel *m_basketFace = nullptr;
    QLabel *m_substringsMarker = nullptr;
    QLabel *m_busyFace = nullptr;
    QStringList m_lbIEURL;
    std::function<QStringList()> m_findBrowserAddresses;
    bool m_idle = true;
    // Our own move, where the window manager offers none.
    bool m_moving = false;
    QPoint m_grabOffset;
};
