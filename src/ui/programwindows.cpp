/*
 * Builds the program's windows and wires the basket to the main window. createProgramWindows makes
 * the main window first and shows it, then attaches its tool windows, options dialog, substrings
 * editor and basket to it. The basket is placed against the main window's screen and shown only
 * when the settings say so. openLastSearch is a separate step, run once the windows exist.
 */
#include "ui/programwindows.h"

#include "search/controller/controller.h"
#include "history/searchhistory.h"
#include "tools/basketwindow.h"
#include "tools/substringseditor.h"
#include "ui/mainwindow.h"
#include "ui/optionscommand.h"
#include "ui/optionsdialog.h"
#include "ui/urlbar.h"
#include "ui/windowgeometry.h"

#include <QAction>
#include <QComboBox>
#include <QScreen>

#include <memory>

namespace {
// The basket's commands are the main window's.
void connectBasket(BasketWindow &basket, MainWindow &main)
{
    // Each basket menu action only triggers the matching main window slot; the basket runs no
    // search itself.
    const BasketMenu &m = basket.menu();
    QObject::connect(m.getAnyPictures, &QAction::triggered, &main, &MainWindow::startGetAnyPictures);
    QObject::connect(m.getThumbnails, &QAction::triggered, &main, &MainWindow::startGetThumbnails);
    QObject::connect(m.getBigPictures, &QAction::triggered, &main, &MainWindow::startGetBigPictures);
    QObject::connect(m.continueSearch, &QAction::triggered, &main, &MainWindow::continueSearch);
    QObject::connect(m.stopSearch, &QAction::triggered, &main, &MainWindow::stopSearch);
    QObject::connect(m.showBasketWindow, &QAction::triggered, &main, &MainWindow::toggleBasketWindow);
    QObject::connect(m.exitProgram, &QAction::triggered, &main, &MainWindow::exitProgram);
    QObject::connect(&basket, &BasketWindow::downloadChosen, &main, &MainWindow::startSearchFromBasket);
    // A minimized main window comes back maximized, then is shown, raised and activated; main is
    // also the connection's context, so the lambda is dropped when the main window is destroyed.
    QObject::connect(&basket, &BasketWindow::mainWindowWanted, &main, [&main] {
        if (main.isMinimized())
            main.showMaximized();
        main.show();
        main.raise();
        main.activateWindow();
    });
}

// Where the user left the basket, else near the bottom-right corner: at the
// screen's top left it would sit over the main window's menu.
void placeBasket(BasketWindow &basket, const MainWindow &main, const SystemSettings &settings)
{
    const QScreen *desktop = main.screen();
    // With no screen yet, the basket stays where it was created.
    if (!desktop)
        return;
    // The saved place arrives as text and is parsed to a point before basketPlace weighs it
    // against the basket's size and the screen's free area.
    basket.move(basketPlace(basket.size(), desktop->availableGeometry(), pointFromText(settings.basketPlace)));
}
} // namespace

ProgramWindows::ProgramWindows() = default;
ProgramWindows::ProgramWindows(ProgramWindows &&) noexcept = default;
ProgramWindows &ProgramWindows::operator=(ProgramWindows &&) noexcept = default;

ProgramWindows::~ProgramWindows() = default;

void openLastSearch(Controller &controller)
{
    // With no search made yet, nothing is opened.
    if (SearchHistoryNode *last = controller.searchHistory().lastSearch())
        controller.openSearch(last);
}

ProgramWindows createProgramWindows(Controller &controller)
{
    ProgramWindows windows;
    windows.mainWindow = std::make_unique<MainWindow>(controller);
    MainWindow &main = *windows.mainWindow;
    main.showAtStart();
    main.createToolWindows();
    // The page shown last and the auto-detect flag outlive each showing.
    main.setOptionsDialog([&controller, session = std::make_shared<OptionsSession>()](QWidget *parent) {
        return runOptionsDialog(controller, *session, parent);
    });

    // The lambda reads the URL bar's text each time the editor asks, not once here; the editor is
    // parented to the main window.
    windows.substringsEditor = new SubstringsEditor(
        controller, [&main] { return main.urlBar()->urlBox()->currentText(); }, &main);
    windows.substringsEditor->hide();
    main.setSubstringsEditor(windows.substringsEditor);

    windows.basket = std::make_unique<BasketWindow>(controller);
    main.setBasket(windows.basket.get());
    connectBasket(*windows.basket, main);
    placeBasket(*windows.basket, main, controller.systemSettings());
    // Placed even when hidden, so a later show finds it in place.
    if (controller.systemSettings().basketVisible)
        windows.basket->show();
    return windows;
}
