#include "cli/commandline.h"
#include "cli/graphicalsession.h"
#include "ui/programentry.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QtPlugin>

#include <malloc.h>

// Gives every image reader of the program AVIF, which Qt lacks here.
Q_IMPORT_PLUGIN(AvifImagePlugin)

int main(int argc, char **argv)
{
    // A crawl frees bodies of a few hundred KB all the time. With glibc's
    // own threshold (128 KB) the top of the heap went back to the system and
    // was asked for again some 3,000 times a crawl, each page faulted in and
    // zeroed once more (45,000 faults for 12,000 pictures; 4,000 with this).
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);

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
