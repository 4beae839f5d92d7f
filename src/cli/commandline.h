#pragma once

// True when the arguments ask for the command line rather than the window.
bool IsCommandLineRun(int argc, char **argv);
// Runs one command-line command and returns the process exit status.
int RunCommandLine(int argc, char **argv);
