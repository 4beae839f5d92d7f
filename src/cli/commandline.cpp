#include "cli/commandline.h"

#include "cli/scancommand.h"

#include <QCoreApplication>
#include <QString>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {
constexpr const char *kUsage =
    "Usage: lumora [COMMAND] [OPTIONS]\n"
    "\n"
    "Without a command Lumora opens its window.\n"
    "\n"
    "Commands:\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "  scan         list what a search would find on a saved page (lumora scan --help)\n";

bool isCommand(const char *arg)
{
    return arg[0] != '-' || std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0
        || std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-v") == 0;
}
} // namespace

bool IsCommandLineRun(int argc, char **argv)
{
    return argc > 1 && isCommand(argv[1]);
}

int RunCommandLine(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QString command = QString::fromLocal8Bit(argv[1]);
    if (command == QLatin1String("--version") || command == QLatin1String("-v")) {
        std::fputs("lumora " LUMORA_VERSION "\n", stdout);
        return 0;
    }
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == QLatin1String("scan"))
        return RunScanCommand(application.arguments().mid(2), stdout, stderr);
    std::fprintf(stderr, "lumora: unknown command '%s' (see lumora --help)\n", argv[1]);
    return 1;
}
