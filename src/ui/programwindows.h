#pragma once

#include <memory>

class Controller;
class MainWindow;
class SubstringsEditor;
class BasketWindow;

// The windows of one run. The main window owns the tool windows (it makes
// the picture and history windows again when they are shown again) and the
// substrings editor; the basket has no parent and is owned here.
struct ProgramWindows
{
    ProgramWindows();
    ProgramWindows(ProgramWindows &&) noexcept;
    ProgramWindows &operator=(ProgramWindows &&) noexcept;
    ~ProgramWindows();

    std::unique_ptr<MainWindow> mainWindow;
    SubstringsEditor *substringsEditor = nullptr;
    std::unique_ptr<BasketWindow> basket;
};

// Creates the windows in their start-up order: the main window (shown), the
// search history, the picture list and the picture viewer (docked in that
// order), the substrings editor (hidden) and the basket (shown when the
// `bwindow` setting is on). The controller has run its start-up already.
ProgramWindows createProgramWindows(Controller &controller);

// A program started again shows the search made last, as it was left,
// rather than an empty window.
void openLastSearch(Controller &controller);
