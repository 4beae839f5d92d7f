#include "ui/commandreason.h"
#include "ui/mainwindow.h"

#include "search/controller/controller.h"
#include "tools/basketwindow.h"
#include "tools/droptarget.h"
#include "tools/substringseditor.h"
#include "ui/aboutdialog.h"
#include "ui/desktopnotifier.h"
#include "ui/dockshare.h"
#include "ui/companionprograms.h"
#include "ui/helpwindow.h"
#include "ui/icons.h"
#include "ui/picturelistwindow.h"
#include "ui/pictureviewerwindow.h"
#include "ui/searchendbar.h"
#include "ui/searchhistorywindow.h"
#include "ui/shortcutdetour.h"
#include "ui/statusbar.h"
#include "ui/urlbar.h"
#include "ui/windowgeometry.h"
#include "ui/windowmanager.h"
#include "history/urlhistory.h"
#include "search/views/searchsummary.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <array>

namespace {
// The maker's home page, opened by "&Homepage" and the About dialog's link.
const QString kHomePage = QStringLiteral("https://lumora.brackwell.example/");
} // namespace

MainWindow::MainWindow(Controller &controller, QWidget *parent)
    : QMainWindow(parent)
    , m_controller(controller)
    , m_placesAtStart(controller.systemSettings())
{
    setObjectName(QStringLiteral("TForm1"));
    resize(kDesignWidth, kDesignHeight);
    for (int icon = 0; icon < int(m_statusImages.size()); ++icon)
        m_statusImages[icon] = statusImage(icon);
    m_menu = buildMainMenu(*menuBar(), m_controller.systemSettings().basketVisible);
    buildPanels();
    connectMenu();
    // Looked at when the menu opens: a program may be installed meanwhile.
    if (auto *download = qobject_cast<QMenu *>(m_menu.searchTheWeb->parent()))
        connect(download, &QMenu::aboutToShow, this, [this] {
            CompanionPrograms::describeItems(
                m_menu.searchTheWeb, m_menu.newsgroupPictures,
                CompanionPrograms::pictureSearcherInstalled(
                    m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder),
                CompanionPrograms::newsgroupProgramInstalled(m_controller.readCompanionPath()));
        });
    connectToolBar();
    followController();
    m_controller.setOptionsBeforeSearch([this] { return optionsBeforeSearch(); });
}

void MainWindow::buildPanels()
{
    // The main panel ("Panel1") holds, top to bottom, the tool bar, the URL bar and the dock
    // site; the status bar lies below it.
    auto *mainPanel = new QWidget(this);
    mainPanel->setObjectName(QStringLiteral("Panel1"));
    auto *column = new QVBoxLayout(mainPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_toolBarPanel = new QWidget(mainPanel);
    m_toolBarPanel->setObjectName(QStringLiteral("Panel2"));
    m_toolBarPanel->setFixedHeight(kToolBarHeight);
    m_tools = buildMainToolBar(m_toolBarPanel, m_menu);
    auto *toolRow = new QVBoxLayout(m_toolBarPanel);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->addWidget(m_tools.toolBar);
    column->addWidget(m_toolBarPanel);

    m_urlBar = new UrlBar(mainPanel);
    column->addWidget(m_urlBar);

    m_searchEndBar = new SearchEndBar(mainPanel);
    connect(m_searchEndBar, &SearchEndBar::failuresWanted, this, &MainWindow::showFailures);

    // A window of its own inside the frame, so the tool windows dock below
    // the two bars rather than beside them.
    m_dockHost = new QMainWindow(mainPanel);
    m_dockHost->setObjectName(QStringLiteral("Panel6"));
    m_dockHost->setWindowFlags(Qt::Widget);
    m_dockHost->setDockNestingEnabled(true);
    m_dockHost->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks
                               | QMainWindow::AllowTabbedDocks);
    column->addWidget(m_dockHost, 1);
    setCentralWidget(mainPanel);
    // Over the top of the tool windows, so its coming and going moves
    // neither the history nor the gallery under the pointer.
    m_searchEndBar->overlay(m_dockHost);
    m_historyShare = new DockShare(
        *m_dockHost, historyShare(m_placesAtStart.historyWindowWidth, m_placesAtStart.listWindowWidth), this);

    m_statusBar = new StatusBar(this);
    setStatusBar(m_statusBar);

    showUrlHistory();
    connect(m_urlBar, &UrlBar::urlEdited, this, [this](const QString &text) { m_controller.setUrlText(text); });
    connect(m_urlBar, &UrlBar::substringsIndicatorClicked, this, &MainWindow::editSubstrings);

    // Drops from a browser: an address on the URL box, a text on the
    // substrings indicator.
    auto *urlDrop = new DropTarget(m_urlBar->urlBox());
    connect(urlDrop, &DropTarget::dropped, this, [this](const DroppedData &d) { dropAddress(d.address()); });
    auto *textDrop = new DropTarget(m_urlBar->indicatorPanel());
    connect(textDrop, &DropTarget::dropped, this, [this](const DroppedData &d) { dropText(d.text); });
}

void MainWindow::dropAddress(const QString &address)
{
    if (!address.isEmpty())
        m_urlBar->urlBox()->setEditText(address);
}

void MainWindow::dropText(const QString &text)
{
    m_controller.setDroppedSubstrings(text);
}

void MainWindow::startSearchFromBasket(const QString &address, bool thumbnails)
{
    m_urlBar->urlBox()->setEditText(address);
    if (thumbnails)
        startGetThumbnails();
    else
        startGetAnyPictures();
}

void MainWindow::connectMenu()
{
    const MainMenu &m = m_menu;
    const std::pair<QAction *, void (MainWindow::*)()> handlers[] = {
        {m.goToAddress, &MainWindow::focusUrlBox},
        {m.exitProgram, &MainWindow::exitProgram},
        {m.deleteCurrent, &MainWindow::deleteCurrent},
        {m.undoDelete, &MainWindow::undoDelete},
        {m.filterPictures, &MainWindow::focusPictureFilter},
        {m.selectPicture, &MainWindow::selectPicture},
        {m.unselectPicture, &MainWindow::unselectPicture},
        {m.selectSameWebDirectory, &MainWindow::selectPicturesAtSameWebDirectory},
        {m.unselectSameWebDirectory, &MainWindow::unselectPicturesAtSameWebDirectory},
        {m.selectAllPictures, &MainWindow::selectAllPictures},
        {m.unselectAllPictures, &MainWindow::unselectAllPictures},
        {m.getAnyPictures, &MainWindow::startGetAnyPictures},
        {m.getThumbnails, &MainWindow::startGetThumbnails},
        {m.getBigPictures, &MainWindow::startGetBigPictures},
        {m.continueSearch, &MainWindow::continueSearch},
        {m.stopSearch, &MainWindow::stopSearch},
        {m.searchTheWeb, &MainWindow::launchPictureSearcher},
        {m.newsgroupPictures, &MainWindow::launchNewsgroupProgram},
        {m.showToolBar, &MainWindow::toggleToolBar},
        {m.showUrlBar, &MainWindow::toggleUrlBar},
        {m.showStatusBar, &MainWindow::toggleStatusBar},
        {m.showSlotProgress, &MainWindow::toggleSlotProgress},
        {m.showPictureWindow, &MainWindow::togglePictureWindow},
        {m.showHistoryWindow, &MainWindow::toggleHistoryWindow},
        {m.bestFit, &MainWindow::fitPicture},
        {m.trackLatestPicture, &MainWindow::toggleTrackLatest},
        {m.showBasket, &MainWindow::toggleBasketWindow},
        {m.openPictureFolder, &MainWindow::openPictureFolder},
        {m.viewThumbnails, &MainWindow::showThumbnails},
        {m.viewDetailList, &MainWindow::showDetailList},
        {m.substringsEditor, &MainWindow::editSubstrings},
        {m.wallpaperCentered, &MainWindow::setCenteredWallpaper},
        {m.wallpaperTiled, &MainWindow::setTiledWallpaper},
        {m.wallpaperScaled, &MainWindow::setScaledWallpaper},
        {m.wallpaperClear, &MainWindow::clearWallpaper},
        {m.options, &MainWindow::showOptions},
        {m.addToFavorites, &MainWindow::addToFavorites},
        {m.organizeFavorites, &MainWindow::organizeFavorites},
        {m.takeUrlFromFavorites, &MainWindow::takeUrlFromFavorites},
        {m.helpContents, &MainWindow::showHelp},
        {m.homePage, &MainWindow::openHomePage},
        {m.about, &MainWindow::showAbout},
    };
    for (const auto &[action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
    new ShortcutDetour(m.stopSearch, [this] { m_controller.stopSearchWhenConfirmed(); });
}

void MainWindow::connectToolBar()
{
    // The buttons that show menu items need nothing here: their actions are
    // the items', connected once with the menu.
    const MainToolBar &t = m_tools;
    const std::pair<QAction *, void (MainWindow::*)()> handlers[] = {
        {t.startAnyPictures, &MainWindow::startGetAnyPictures},
        {t.startThumbnails, &MainWindow::startGetThumbnails},
        {t.startBigPictures, &MainWindow::startGetBigPictures},
        {t.fullScreenButton->defaultAction(), &MainWindow::viewPictureFullScreen},
    };
    for (const auto &[action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
    // Enter in the address box does what the main button does, when it may:
    // typing an address and pressing Enter is how people start anything.
    connect(m_urlBar->urlBox()->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (m_menu.getAnyPictures->isEnabled())
            startGetAnyPictures();
    });
}

void MainWindow::followController()
{
    // The controller has run its start-up already: take its current texts,
    // then follow its reports.
    setWindowTitle(m_controller.idleCaption());
    showStatus(m_controller.statusIcon(), m_controller.statusText());
    m_statusBar->showCounts(m_controller.counts());
    applyCommandStates(m_controller.commandStates());

    connect(&m_controller, &Controller::captionChanged, this, &QWidget::setWindowTitle);
    connect(&m_controller, &Controller::statusChanged, this, &MainWindow::showStatus);
    connect(&m_controller, &Controller::countersChanged, this, [this] {
        m_statusBar->showCounts(m_controller.counts());
        showUndoableDeletion();
    });
    connect(&m_controller, &Controller::speedChanged, m_statusBar, &StatusBar::setSpeedText);
    connect(&m_controller, &Controller::timesChanged, m_statusBar, &StatusBar::setTimesText);
    connect(&m_controller, &Controller::slotGaugeChanged, m_statusBar, &StatusBar::showSlotGauge);
    connect(&m_controller, &Controller::commandStatesChanged, this, &MainWindow::applyCommandStates);
    connect(&m_controller, &Controller::historyCommandStatesChanged, this, [this](const HistoryCommandStates &s) {
        m_menu.deleteCurrent->setEnabled(s.deleteEnabled);
        m_menu.selectPicture->setEnabled(s.selectEnabled);
        m_menu.unselectPicture->setEnabled(s.selectEnabled);
    });
    connect(&m_controller, &Controller::substringsChanged, this, [this](const QStringList &lines) {
        Q_UNUSED(lines);
        m_urlBar->showSubstringsFace(!m_controller.substringText().isEmpty());
    });
    connect(&m_controller, &Controller::searchFinished, this, &MainWindow::tellSearchEnded);
    // The window starts in the thumbnails view; an opened search brings the
    // stored one.
    // What the last run said is not this search's.
    connect(&m_controller, &Controller::searchOpened, this, [this] {
        showViewMode(m_controller.systemSettings().showThumbnails);
        m_searchEndBar->hide();
    });
}

void MainWindow::applyCommandStates(const CommandStates &s)
{
    // A tool button shows its item's action, so enabling the item enables
    // the button. Get any picture follows the "&Run" sub-menu: its button is
    // the tool bar's start button, and inside a disabled sub-menu the item
    // cannot be reached anyway. The drop-down's big pictures item is the one
    // start command with an action of its own to enable.
    m_menu.runMenu->setEnabled(s.runEnabled);
    m_menu.getAnyPictures->setEnabled(s.runEnabled);
    // Another search looked at during a run: its commands say they wait.
    enableCommand(m_menu.getBigPictures, s.getBigPicturesEnabled, s.shownSearchWaits);
    enableCommand(m_tools.startBigPictures, s.getBigPicturesEnabled, s.shownSearchWaits);
    enableCommand(m_menu.continueSearch, s.continueEnabled, s.shownSearchWaits);
    m_menu.stopSearch->setEnabled(s.stopEnabled);
    m_statusBar->setRunGoesOn(s.stopEnabled);
    m_menu.options->setEnabled(s.optionsEnabled);
    m_menu.addToFavorites->setEnabled(s.favoritesAddEnabled);
    m_menu.searchTheWeb->setEnabled(s.searchInTheWorldEnabled);
}

void MainWindow::showStatus(int icon, const QString &text)
{
    m_statusBar->setStatus(icon >= 0 && icon < int(m_statusImages.size()) ? m_statusImages[icon] : QIcon(), text);
}

void MainWindow::showUrlHistory()
{
    const UrlHistory &history = m_controller.urlHistory();
    m_urlBar->showUrlHistory(history.entries(), history.editText());
}

void MainWindow::runStartCommand(void (Controller::*command)())
{
    m_controller.setUrlText(m_urlBar->urlBox()->currentText());
    (m_controller.*command)();
    if (m_controller.searchRunning())
        m_searchEndBar->hide();
    // The command recorded the address and may have put it in its normal form.
    showUrlHistory();
    // Refused for want of an address: the URL box is where it goes.
    if (!m_controller.searchRunning() && m_urlBar->urlBox()->currentText().trimmed().isEmpty())
        m_urlBar->urlBox()->setFocus();
}

void MainWindow::tellSearchEnded(bool stopped)
{
    // A run whose start page failed has said why, and left nothing to show.
    if (!m_controller.runFailure().isEmpty())
        return;
    const SearchSummary summary = m_controller.summary();
    m_searchEndBar->showSummary(summary, stopped);
    if (isActiveWindow())
        return;
    const QString name = m_controller.pageTitle();
    notifyDesktop(stopped ? QStringLiteral("Search stopped") : QStringLiteral("Search finished"),
                  (name.isEmpty() ? QString() : name + QLatin1Char('\n')) + summary.windowText(stopped));
}

void MainWindow::showFailures()
{
    if (m_list) {
        m_list->show();
        m_list->raise();
        m_list->showFailures();
    }
}

void MainWindow::showAtStart()
{
    const SystemSettings &s = m_controller.systemSettings();
    const QScreen *desktop = screen();
    const QRect available = desktop ? desktop->availableGeometry() : QRect(QPoint(), size());
    const WindowPlace place = mainWindowPlace(available, QSize(kDesignWidth, kDesignHeight),
                                              rectFromText(s.windowPlace), s.windowMaximized, windowManagerRuns());
    setGeometry(place.geometry);
    if (place.maximized)
        showMaximized();
    else
        show();
}

// Options and tools.

bool MainWindow::openOptionsDialog()
{
    const bool accepted = m_optionsDialog ? m_optionsDialog(this) : true;
    if (m_list)
        m_list->applyThumbnailSize();
    return accepted;
}

bool MainWindow::optionsBeforeSearch()
{
    if (!m_controller.systemSettings().showOptionsBeforeDownload)
        return true;
    return openOptionsDialog();
}

void MainWindow::showOptions()
{
    openOptionsDialog();
}

void MainWindow::editSubstrings()
{
    if (m_substringsEditor)
        m_substringsEditor->exec();
}

// The search commands.

void MainWindow::startGetAnyPictures()
{
    runStartCommand(&Controller::getAnyPictures);
}

void MainWindow::startGetThumbnails()
{
    runStartCommand(&Controller::getThumbnails);
}

void MainWindow::startGetBigPictures()
{
    runStartCommand(&Controller::getBigPictures);
}

void MainWindow::continueSearch()
{
    m_controller.continueSearch();
    if (m_controller.searchRunning())
        m_searchEndBar->hide();
}

void MainWindow::stopSearch()
{
    m_controller.stopSearch();
}

// Help.

void MainWindow::showHelp()
{
    // F1 and "&Contents" open the page of the part that has the focus.
    showHelpPage(this, helpPageFor(focusWidget()));
}

void MainWindow::openHomePage()
{
    QDesktopServices::openUrl(QUrl(kHomePage));
}

void MainWindow::showAbout()
{
    AboutDialog about(kHomePage, this);
    about.exec();
}

// Exit.

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_controller.formClose([this] { recordWindowPlaces(); }))
        event->accept();
    else
        event->ignore();
}

void MainWindow::recordWindowPlaces()
{
    // History, picture list, viewer: top, left, client height, client width.
    SystemSettings s = m_controller.systemSettings();
    const std::array<std::array<int *, 4>, 3> places = {{
        {&s.historyWindowTop, &s.historyWindowLeft, &s.historyWindowHeight, &s.historyWindowWidth},
        {&s.listWindowTop, &s.listWindowLeft, &s.listWindowHeight, &s.listWindowWidth},
        {&s.viewerWindowTop, &s.viewerWindowLeft, &s.viewerWindowHeight, &s.viewerWindowWidth},
    }};
    const std::array<const QDockWidget *, 3> windows = {m_history, m_list, m_picture};
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (const QDockWidget *window = windows[i]) {
            *places[i][0] = window->y();
            *places[i][1] = window->x();
            *places[i][2] = window->height();
            *places[i][3] = window->width();
        }
    }
    // On a bare X server a maximised window only took the screen's size
    // itself: once resized it is maximised no more, whatever its state says.
    const bool fillsTheScreen = screen() && geometry() == screen()->availableGeometry();
    s.windowMaximized = isMaximized() && (fillsTheScreen || windowManagerRuns());
    s.windowPlace = textOfRect(s.windowMaximized ? normalGeometry() : geometry());
    if (m_basket)
        s.basketPlace = textOfPoint(m_basket->pos());
    m_controller.setSystemSettings(s);
}

void MainWindow::exitProgram()
{
    close();
}

void MainWindow::focusUrlBox()
{
    QComboBox *box = m_urlBar->urlBox();
    box->setFocus(Qt::ShortcutFocusReason);
    if (box->lineEdit())
        box->lineEdit()->selectAll();
}
