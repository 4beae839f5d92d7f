#pragma once

// True when the arguments ask for the command line rather than the window.
bool isCommandLineRun(int argc, char **argv);
// Runs one command-line command and returns the process exit status.
int runCommandLine(int argc, char **argv);
