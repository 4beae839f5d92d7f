#pragma once

#include <functional>

class Controller;

// The end of a run (stop, last request done, or No to the substring
// question) and the rules of closing the main window.
class SearchFinish
{
public:
    explicit SearchFinish(Controller &controller);

    void StopSearch();
    void FinishSearch();

    // The closing rules: refused while a search runs, no question when the
    // companion program takes over, otherwise "Do you want to exit ?". On
    // yes the exit steps run; recordWindowPlaces writes the tool windows'
    // places into the system settings first. True when the window may close.
    bool FormClose(const std::function<void()> &recordWindowPlaces = {});

private:
    void putBackRunningRequests();
    void saveChangedSearch();
    void exitSteps(const std::function<void()> &recordWindowPlaces);

    Controller &m_controller;
};
