#include "ui/programwindows.h"

#include "search/controller.h"
#include "tools/basketwindow.h"
#include "tools/substringseditor.h"
#include "ui/mainwindow.h"
#include "ui/picturelistwindow.h"
#include "ui/pictureviewerwindow.h"
#include "ui/searchhistorywindow.h"

ProgramWindows::ProgramWindows() = default;
ProgramWindows::ProgramWindows(ProgramWindows &&) noexcept = default;
ProgramWindows &ProgramWindows::operator=(ProgramWindows &&) noexcept = default;

ProgramWindows::~ProgramWindows() = default;

ProgramWindows CreateProgramWindows(Controller &controller)
{
    ProgramWindows windows;
    windows.mainWindow = std::make_unique<TForm1>(controller);
    TForm1 &main = *windows.mainWindow;
    main.showAtStart();

    // The history keeps a column at the left; the picture list and the
    // picture share the rest, one above the other.
    windows.searchHistory = new TTreeform(&main);
    main.dockToolWindow(windows.searchHistory, Qt::LeftDockWidgetArea);
    windows.pictureList = new TlistviewForm(&main);
    main.dockToolWindow(windows.pictureList, Qt::RightDockWidgetArea);
    windows.pictureViewer = new TImage2Form(&main);
    main.dockToolWindow(windows.pictureViewer, Qt::RightDockWidgetArea);

    windows.substringsEditor = new TForm3(&main);
    windows.substringsEditor->hide();

    windows.basket = std::make_unique<Tmybasket>();
    if (controller.systemSettings().bwindow)
        windows.basket->show();
    return windows;
}
