#include "ui/programwindows.h"

#include "search/controller.h"
#include "tools/basketwindow.h"
#include "tools/substringseditor.h"
#include "ui/mainwindow.h"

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
    main.createToolWindows();

    windows.substringsEditor = new TForm3(&main);
    windows.substringsEditor->hide();
    main.setSubstringsEditor(windows.substringsEditor);

    windows.basket = std::make_unique<Tmybasket>();
    main.setBasket(windows.basket.get());
    if (controller.systemSettings().bwindow)
        windows.basket->show();
    return windows;
}
