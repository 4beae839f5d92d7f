#include "cli/commandline.h"
#include "cli/graphicalsession.h"
#include "ui/programentry.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QtPlugin>

// Gives every image reader of the program AVIF, which Qt lacks here.
Q_IMPORT_PLUGIN(AvifImagePlugin)

int main(int argc, char **argv)
{
    // The decoders' own complaints (libpng about colour profiles, "not a
    // JPEG file") are about pictures of other people's sites and would flood
    // the terminal; what matters of them reaches the user as the picture's
    // failure reason.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));

    // The command line needs no display: decide before any window exists.
    if (isCommandLineRun(argc, argv))
        return runCommandLine(argc, argv);
    if (!graphicalSessionReachable())
        return refuseWindowWithoutGraphicalSession();

    QApplication application(argc, argv);
    return runProgram(application);
}
