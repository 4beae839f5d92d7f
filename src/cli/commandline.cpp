/*
 * Dispatches one command-line run: the first argument picks a command, and the remaining arguments
 * go to that command's runner, whose return value becomes the process exit status. A core
 * application object is made first, so every runner has Qt's argument list and application names
 * to hand without needing a display. Version and help are answered here directly. Anything not
 * recognised is reported as wrong usage, told apart as an unknown option when it starts with a
 * dash.
 */
#include "cli/commandline.h"

#include "cli/clicommands.h"
#include "cli/scancommand.h"
#include "cli/shellwords.h"

#include <QCoreApplication>
#include <QString>
#include <QTextStream>

#include <cstdio>

namespace {
// Printed to standard output for --help or -h. Its exit-status list describes what the command
// runners return; the dispatcher itself returns only 0 here, or whatever a runner or usageError
// gives.
constexpr const char *kUsage = "Usage: lumora [COMMAND] [OPTIONS]\n"
                               "\n"
                               "Without a command Lumora opens its window.\n"
                               "\n"
                               "Commands:\n"
                               "  --help       show this text\n"
                               "  --version    show the version\n"
                               "  get URL      crawl URL and save every picture that passes the filters\n"
                               "  thumbs URL   crawl URL and save the thumbnails inside links with their targets\n"
                               "  searches     list the search history\n"
                               "  pictures NAME            list the pictures of a search (--checked)\n"
                               "  failures NAME            list what failed in a search and why\n"
                               "  tick NAME    tick thumbnails: --all, --none, --same-dir WEBDIR, --row K [--off]\n"
                               "  big NAME     fetch the big pictures of the ticked thumbnails\n"
                               "  continue NAME            continue a stopped search\n"
                               "  delete NAME  delete a search from the history (--keep-pictures)\n"
                               "  scan         list what a search would find on a saved page (lumora scan --help)\n"
                               "\n"
                               "Without a command and without a graphical session, lumora says so and ends\n"
                               "with exit status 2; the commands need no display.\n"
                               "\n"
                               "lumora COMMAND --help shows a command's options and their defaults, man lumora\n"
                               "shows them all. A NAME that starts with \"-\" goes after --:\n"
                               "lumora continue -- '- Gallery -'.\n"
                               "Exit status: 0 done, 4 done but some addresses failed (lumora failures NAME),\n"
                               "5 addresses left waiting that the run could not start (continue later),\n"
                               "130 stopped (Ctrl-C; continue later), 1 error, 2 wrong usage. Errors are\n"
                               "printed as \"lumora: error: ...\" on standard error.\n";

} // namespace

// argc counts the program name, so 1 means no arguments at all; argv is not looked at.
bool isCommandLineRun(int argc, char **)
{
    // The window takes no arguments: anything given is a command, or wrong
    // usage told on the terminal, never a window opened in its place.
    return argc > 1;
}

int runCommandLine(int argc, char **argv)
{
    // A core application rather than a GUI one, so no platform plugin is loaded and the commands
    // run without a display. The names are set before any runner starts.
    QCoreApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Lumora"));
    application.setOrganizationName(QStringLiteral("Brackwell"));
    // Only called when isCommandLineRun held, so argv[1] exists.
    const QString command = QString::fromLocal8Bit(argv[1]);
    // Version and help are matched only as the first argument; anything after them is ignored.
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        std::fputs("lumora " LUMORA_VERSION "\n", stdout);
        return 0;
    }
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Qt's decoded argument list without the program name and the command word; for example,
    // lumora pictures Gallery --json gives [Gallery, --json].
    const QStringList rest = application.arguments().mid(2);
    if (command == QLatin1String("scan"))
        return runScanCommand(rest, stdout, stderr);
    // Both crawl commands share one runner; the flag is true only for thumbs.
    if (command == QLatin1String("get") || command == QLatin1String("thumbs"))
        return runGetCommand(rest, command == QLatin1String("thumbs"));
    if (command == QLatin1String("big"))
        return runBigCommand(rest);
    if (command == QLatin1String("continue"))
        return runContinueCommand(rest);
    if (command == QLatin1String("searches"))
        return runSearchesCommand(rest);
    if (command == QLatin1String("pictures"))
        return runPicturesCommand(rest);
    if (command == QLatin1String("failures"))
        return runFailuresCommand(rest);
    if (command == QLatin1String("tick"))
        return runTickCommand(rest);
    if (command == QLatin1String("delete"))
        return runDeleteCommand(rest);
    // Anything left is wrong usage: lumora --verbose is reported as an unknown option and lumora
    // fetch as an unknown command, and the status is whatever usageError returns.
    if (command.startsWith(QLatin1Char('-')))
        return usageError(nullptr, QStringLiteral("unknown option '%1'").arg(command));
    return usageError(nullptr, QStringLiteral("unknown command '%1'").arg(command));
}
