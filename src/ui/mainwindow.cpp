#include "ui/mainwindow.h"

#include "search/controller.h"
#include "tools/droptarget.h"
#include "tools/substringseditor.h"
#include "ui/aboutdialog.h"
#include "ui/desktopnotifier.h"
#include "ui/helpwindow.h"
#include "ui/icons.h"
#include "ui/picturelistwindow.h"
#include "ui/pictureviewerwindow.h"
#include "ui/searchhistorywindow.h"
#include "ui/statusbar.h"
#include "ui/urlbar.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <array>

namespace {
// The maker's home page, opened by "&Homepage" and the About dialog's link.
const QString kHomePage = QStringLiteral("https://lumora.brackwell.example/");
} // namespace

TForm1::TForm1(Controller &controller, QWidget *parent)
    : QMainWindow(parent)
    , m_controller(controller)
    , m_placesAtStart(controller.systemSettings())
{
    setObjectName(QStringLiteral("TForm1"));
    resize(kDesignWidth, kDesignHeight);
    for (int icon = 0; icon < int(m_statusImages.size()); ++icon)
        m_statusImages[icon] = StatusImage(icon);
    m_menu = BuildMainMenu(*menuBar(), m_controller.systemSettings().bwindow);
    buildPanels();
    connectMenu();
    connectToolBar();
    followController();
    m_controller.setOptionsBeforeSearch([this] { return OptionsBeforeSearch(); });
}

void TForm1::buildPanels()
{
    // Panel1 holds, top to bottom, the tool bar, the URL bar and the dock
    // site; the status bar lies below it.
    auto *Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *column = new QVBoxLayout(Panel1);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_Panel2 = new QWidget(Panel1);
    m_Panel2->setObjectName(QStringLiteral("Panel2"));
    m_Panel2->setFixedHeight(kToolBarHeight);
    m_tools = BuildMainToolBar(m_Panel2);
    auto *toolRow = new QVBoxLayout(m_Panel2);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->addWidget(m_tools.ToolBar1);
    column->addWidget(m_Panel2);

    m_Panel4 = new UrlBar(Panel1);
    column->addWidget(m_Panel4);

    // A window of its own inside the frame, so the tool windows dock below
    // the two bars rather than beside them.
    m_Panel6 = new QMainWindow(Panel1);
    m_Panel6->setObjectName(QStringLiteral("Panel6"));
    m_Panel6->setWindowFlags(Qt::Widget);
    m_Panel6->setDockNestingEnabled(true);
    m_Panel6->setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    column->addWidget(m_Panel6, 1);
    setCentralWidget(Panel1);

    m_StatusBar1 = new StatusBar(this);
    setStatusBar(m_StatusBar1);

    showUrlHistory();
    connect(m_Panel4, &UrlBar::urlEdited, this, [this](const QString &text) { m_controller.setUrlText(text); });
    connect(m_Panel4, &UrlBar::Image4Click, this, &TForm1::SubstringEditor1Click);

    // Drops from a browser: an address on the URL box, a text on the
    // substrings indicator.
    auto *urlDrop = new DropTarget(m_Panel4->ComboBox1());
    connect(urlDrop, &DropTarget::dropped, this, [this](const DroppedData &d) { DropURLTarget1Drop(d.address()); });
    auto *textDrop = new DropTarget(m_Panel4->Panel9());
    connect(textDrop, &DropTarget::dropped, this, [this](const DroppedData &d) { DropTextTarget1Drop(d.text); });
}

void TForm1::DropURLTarget1Drop(const QString &address)
{
    if (!address.isEmpty())
        m_Panel4->ComboBox1()->setEditText(address);
}

void TForm1::DropTextTarget1Drop(const QString &text)
{
    m_controller.setDroppedSubstrings(text);
}

void TForm1::startSearchFromBasket(const QString &address, bool thumbnails)
{
    m_Panel4->ComboBox1()->setEditText(address);
    if (thumbnails)
        GetThumbnails1Click();
    else
        GetanyPcitures1Click();
}

void TForm1::connectMenu()
{
    const MainMenu &m = m_menu;
    const std::pair<QAction *, void (TForm1::*)()> handlers[] = {
        {m.exit2, &TForm1::exit2Click},
        {m.Delete1, &TForm1::Delete1Click},
        {m.Select, &TForm1::SelectClick},
        {m.Unselect1, &TForm1::Unselect1Click},
        {m.SelectAS1, &TForm1::SelectAS1Click},
        {m.SelectpicturesatallsameURL1, &TForm1::SelectpicturesatallsameURL1Click},
        {m.SelectAll1, &TForm1::SelectAll1Click},
        {m.Unselectall1, &TForm1::Unselectall1Click},
        {m.GetanyPcitures1, &TForm1::GetanyPcitures1Click},
        {m.GetThumbnails1, &TForm1::GetThumbnails1Click},
        {m.GetBigSizePictures1, &TForm1::GetBigSizePictures1Click},
        {m.Continue1, &TForm1::Continue1Click},
        {m.Stop, &TForm1::StopClick},
        {m.Searchontheweb1, &TForm1::Searchontheweb1Click},
        {m.Downloadpicturesfromnewsgroups1, &TForm1::Downloadpicturesfromnewsgroups1Click},
        {m.Toolbar2, &TForm1::Toolbar2Click},
        {m.URLbar1, &TForm1::URLbar1Click},
        {m.StatusBar2, &TForm1::StatusBar2Click},
        {m.Progressonstatusbar1, &TForm1::Progressonstatusbar1Click},
        {m.Actualpictures1, &TForm1::Actualpictures1Click},
        {m.Tree1, &TForm1::Tree1Click},
        {m.Bestfit1, &TForm1::Bestfit1Click},
        {m.Trackthelatestpictures1, &TForm1::Trackthelatestpictures1Click},
        {m.Displaybasket1, &TForm1::Displaybasket1Click},
        {m.Folder1, &TForm1::Folder1Click},
        {m.Thumbs1, &TForm1::Thumbs1Click},
        {m.List1, &TForm1::List1Click},
        {m.SubstringEditor1, &TForm1::SubstringEditor1Click},
        {m.Arrange1, &TForm1::Arrange1Click},
        {m.Cascade1, &TForm1::Cascade1Click},
        {m.Arrange2, &TForm1::Arrange2Click},
        {m.Clean1, &TForm1::Clean1Click},
        {m.Option1, &TForm1::Option1Click},
        {m.Add1, &TForm1::Add1Click},
        {m.Organize1, &TForm1::Organize1Click},
        {m.geturl, &TForm1::geturlClick},
        {m.Content1, &TForm1::Content1Click},
        {m.Homepage2, &TForm1::Homepage2Click},
        {m.About1, &TForm1::About1Click},
    };
    for (const auto &[action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
}

void TForm1::connectToolBar()
{
    const MainToolBar &t = m_tools;
    const std::pair<QAction *, void (TForm1::*)()> handlers[] = {
        {t.ToolButton5, &TForm1::ToolButton5Click},   {t.Getanypictures1, &TForm1::Getanypictures1Click},
        {t.thumb, &TForm1::thumbClick},               {t.bigpic, &TForm1::bigpicClick},
        {t.ToolButton10, &TForm1::ToolButton10Click}, {t.ToolButton7, &TForm1::ToolButton7Click},
        {t.ToolButton1, &TForm1::ToolButton1Click},   {t.ToolButton9, &TForm1::ToolButton9Click},
        {t.ToolButton2, &TForm1::ToolButton2Click},   {t.ToolButton16, &TForm1::ToolButton16Click},
        {t.ToolButton17, &TForm1::ToolButton17Click},
    };
    for (const auto &[action, handler] : handlers)
        connect(action, &QAction::triggered, this, handler);
    // Enter in the address box does what the main button does, when it may:
    // typing an address and pressing Enter is how people start anything.
    connect(m_Panel4->ComboBox1()->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (m_tools.ToolButton5->isEnabled())
            ToolButton5Click();
    });
}

void TForm1::followController()
{
    // The controller has run its start-up already: take its current texts,
    // then follow its reports.
    setWindowTitle(m_controller.idleCaption());
    showStatus(m_controller.statusIcon(), m_controller.statusText());
    m_StatusBar1->setPanelText(StatusBar::kCountersPanel, m_controller.countersText());
    m_StatusBar1->setPanelText(StatusBar::kSpeedPanel, QString());
    m_StatusBar1->setPanelText(StatusBar::kTimesPanel, QString());
    applyCommandStates(m_controller.commandStates());

    connect(&m_controller, &Controller::captionChanged, this, &QWidget::setWindowTitle);
    connect(&m_controller, &Controller::statusChanged, this, &TForm1::showStatus);
    connect(&m_controller, &Controller::countersChanged, this,
            [this](const QString &text) { m_StatusBar1->setPanelText(StatusBar::kCountersPanel, text); });
    connect(&m_controller, &Controller::speedChanged, this,
            [this](const QString &text) { m_StatusBar1->setPanelText(StatusBar::kSpeedPanel, text); });
    connect(&m_controller, &Controller::timesChanged, this,
            [this](const QString &text) { m_StatusBar1->setPanelText(StatusBar::kTimesPanel, text); });
    connect(&m_controller, &Controller::slotGaugeChanged, m_StatusBar1, &StatusBar::showSlotGauge);
    connect(&m_controller, &Controller::commandStatesChanged, this, &TForm1::applyCommandStates);
    connect(&m_controller, &Controller::historyCommandStatesChanged, this, [this](const HistoryCommandStates &s) {
        m_menu.Delete1->setEnabled(s.deleteEnabled);
        m_menu.Select->setEnabled(s.selectEnabled);
        m_menu.Unselect1->setEnabled(s.selectEnabled);
    });
    connect(&m_controller, &Controller::substringsChanged, this, [this](const QStringList &lines) {
        Q_UNUSED(lines);
        m_Panel4->showSubstringsFace(!m_controller.substringText().isEmpty());
    });
    connect(&m_controller, &Controller::searchFinished, this, &TForm1::tellSearchEnded);
    // The window starts in the thumbnails view; an opened search brings the
    // stored one.
    connect(&m_controller, &Controller::searchOpened, this,
            [this] { showViewMode(m_controller.systemSettings().a1); });
}

void TForm1::applyCommandStates(const CommandStates &s)
{
    // Each item and its tool button twin are enabled together.
    m_menu.New->setEnabled(s.runEnabled);
    m_tools.ToolButton5->setEnabled(s.runEnabled);
    m_menu.GetBigSizePictures1->setEnabled(s.getBigPicturesEnabled);
    m_tools.bigpic->setEnabled(s.getBigPicturesEnabled);
    m_menu.Continue1->setEnabled(s.continueEnabled);
    m_tools.ToolButton10->setEnabled(s.continueEnabled);
    m_menu.Stop->setEnabled(s.stopEnabled);
    m_tools.ToolButton7->setEnabled(s.stopEnabled);
    m_menu.Option1->setEnabled(s.optionsEnabled);
    m_tools.ToolButton1->setEnabled(s.optionsEnabled);
    m_menu.Add1->setEnabled(s.favoritesAddEnabled);
    m_menu.Searchontheweb1->setEnabled(s.searchInTheWorldEnabled);
}

void TForm1::showStatus(int icon, const QString &text)
{
    m_StatusBar1->setStatus(icon >= 0 && icon < int(m_statusImages.size()) ? m_statusImages[icon] : QIcon(), text);
}

void TForm1::showUrlHistory()
{
    const UrlHistory &history = m_controller.urlHistory();
    m_Panel4->showUrlHistory(history.entries(), history.editText());
}

void TForm1::runStartCommand(void (Controller::*command)())
{
    m_controller.setUrlText(m_Panel4->ComboBox1()->currentText());
    (m_controller.*command)();
    // The command recorded the address and may have put it in its normal form.
    showUrlHistory();
    // Refused for want of an address: the URL box is where it goes.
    if (!m_controller.state().SearchRunning && m_Panel4->ComboBox1()->currentText().trimmed().isEmpty())
        m_Panel4->ComboBox1()->setFocus();
}

void TForm1::tellSearchEnded(bool stopped)
{
    if (isActiveWindow())
        return;
    const QString name = m_controller.state().PageTitle;
    const QString counters = m_controller.countersText();
    NotifyDesktop(stopped ? QStringLiteral("Search stopped") : QStringLiteral("Search finished"),
                  QStringLiteral("%1 (%2)").arg(name.isEmpty() ? QStringLiteral("Lumora") : name, counters));
}

void TForm1::showAtStart()
{
    if (const QScreen *desktop = screen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
    showMaximized();
}

// Options and tools.

bool TForm1::OpenOptionsDialog()
{
    const bool accepted = m_optionsDialog ? m_optionsDialog(this) : true;
    if (m_list)
        m_list->applyThumbnailSize();
    return accepted;
}

bool TForm1::OptionsBeforeSearch()
{
    if (!m_controller.systemSettings().isshowoption)
        return true;
    return OpenOptionsDialog();
}

void TForm1::Option1Click()
{
    OpenOptionsDialog();
}

void TForm1::ToolButton1Click()
{
    OpenOptionsDialog();
}

void TForm1::SubstringEditor1Click()
{
    if (m_substringsEditor)
        m_substringsEditor->exec();
}

// The search commands.

void TForm1::GetanyPcitures1Click()
{
    runStartCommand(&Controller::GetAnyPictures);
}

void TForm1::Getanypictures1Click()
{
    runStartCommand(&Controller::GetAnyPictures);
}

void TForm1::ToolButton5Click()
{
    runStartCommand(&Controller::GetAnyPictures);
}

void TForm1::GetThumbnails1Click()
{
    runStartCommand(&Controller::GetThumbnails);
}

void TForm1::thumbClick()
{
    runStartCommand(&Controller::GetThumbnails);
}

void TForm1::GetBigSizePictures1Click()
{
    runStartCommand(&Controller::GetBigPictures);
}

void TForm1::bigpicClick()
{
    runStartCommand(&Controller::GetBigPictures);
}

void TForm1::Continue1Click()
{
    m_controller.ContinueSearch();
}

void TForm1::ToolButton10Click()
{
    m_controller.ContinueSearch();
}

void TForm1::StopClick()
{
    m_controller.StopSearch();
}

void TForm1::ToolButton7Click()
{
    m_controller.StopSearch();
}

// Help.

void TForm1::Content1Click()
{
    if (!m_helpWindow)
        m_helpWindow = CreateHelpWindow(this);
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

void TForm1::Homepage2Click()
{
    QDesktopServices::openUrl(QUrl(kHomePage));
}

void TForm1::About1Click()
{
    AboutDialog about(kHomePage, this);
    about.exec();
}

// Exit.

void TForm1::closeEvent(QCloseEvent *event)
{
    if (m_controller.FormClose([this] { recordWindowPlaces(); }))
        event->accept();
    else
        event->ignore();
}

void TForm1::recordWindowPlaces()
{
    // History, picture list, viewer: top, left, client height, client width.
    SystemSettings s = m_controller.systemSettings();
    const std::array<std::array<int *, 4>, 3> places = {{
        {&s.ttop, &s.tleft, &s.theight, &s.twidth},
        {&s.ltop, &s.lleft, &s.lheight, &s.lwidth},
        {&s.ptop, &s.pleft, &s.pheight, &s.pwidth},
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
    m_controller.setSystemSettings(s);
}

void TForm1::exit2Click()
{
    close();
}
