#pragma once

class QApplication;

// Builds the controller and the windows in their start-up order and runs the
// event loop; returns the process exit status.
int runProgram(QApplication &application);
