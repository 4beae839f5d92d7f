#include "cli/commandline.h"
#include "ui/programentry.h"

#include <QApplication>
#include <QtPlugin>

// Gives every image reader of the program AVIF, which Qt lacks here.
Q_IMPORT_PLUGIN(AvifImagePlugin)

int main(int argc, char **argv)
{
    // The command line needs no display: decide before any window exists.
    if (IsCommandLineRun(argc, argv))
        return RunCommandLine(argc, argv);

    QApplication application(argc, argv);
    return RunProgram(application);
}
