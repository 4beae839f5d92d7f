/*
 * Parses the arguments of the scan command, reads one saved page from disk, hands it with the
 * parsed limits to Controller::scanPage, and prints the returned title and then each found record
 * as a line. The checks run in a fixed order: parse errors, --help, the single file, whether
 * --page-url is present and well formed, then the numbers. The first check that fails writes one
 * usage line to err and returns 2. A file that cannot be opened returns 1, and a completed scan
 * returns 0. Output goes only to the two streams passed in.
 */
#include "cli/scancommand.h"

#include "cli/shellwords.h"

#include "search/controller/controller.h"

#include <QCommandLineParser>
#include <QFile>

#include <optional>

namespace {
// Printed to out on --help with status 0. Options left out keep whatever PageScanRequest holds by
// default, because the code below assigns a field only when its option is set.
constexpr const char *kScanUsage = "Usage: lumora scan FILE --page-url URL [OPTIONS]\n"
                                   "\n"
                                   "Scans a saved page as a search would and prints the page title, then every\n"
                                   "found link record, one per line. It changes no setting.\n"
                                   "  --page-url URL    the address the page was saved from (required)\n"
                                   "  --level N         the link depth the page is found at (default 1: a start page)\n"
                                   "  --max-level M     how many links deep the search follows (default: the saved\n"
                                   "                    depth, 2 in a new settings file)\n"
                                   "  --thumbnails      scan as a thumbnails search (default: any pictures)\n"
                                   "  --min-width W     smallest width a page may give a picture (default: the saved\n"
                                   "                    one, 0 in a new settings file; 0 with --thumbnails)\n"
                                   "  --min-height H    smallest height a page may give (the same default)\n"
                                   "  --include WORDS   follow only links whose text holds one of the words (default:\n"
                                   "                    the saved words when the saved limitation is on, else none)\n"
                                   "  --exclude WORDS   leave out links whose text holds one of the words (the same\n"
                                   "                    default); either one switches the keyword limitation on\n";

// The scan writes to the streams it is given (tests read them), so it tells
// wrong usage there, in the words of the other commands.
int usageError(std::FILE *err, const QString &reason)
{
    // An overload of the shared usageError that takes a stream instead of a command name; it does
    // not flush, and callers return its 2 as the exit status.
    std::fputs(qPrintable(usageErrorLine("scan", reason)), err);
    return 2;
}

// Returns true and leaves value untouched when the option is absent, so the field keeps its
// default. A value such as "3x" or "" fails toInt, prints for example "--level needs a whole
// number" and returns false; "-1" passes as it stands.
bool readNumber(const QCommandLineParser &parser, const QString &name, std::optional<int> &value, std::FILE *err)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int number = parser.value(name).toInt(&ok);
    if (!ok) {
        usageError(err, QStringLiteral("--%1 needs a whole number").arg(name));
        return false;
    }
    value = number;
    return true;
}

void writeLine(std::FILE *out, const QByteArray &line)
{
    // fwrite writes the given byte count, so a NUL inside a record does not cut the line short as
    // fputs would.
    std::fwrite(line.constData(), 1, size_t(line.size()), out);
    std::fputc('\n', out);
}
} // namespace

int runScanCommand(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("the saved page"));
    const QString valueOptions[] = {QStringLiteral("page-url"),   QStringLiteral("level"),
                                    QStringLiteral("max-level"),  QStringLiteral("min-width"),
                                    QStringLiteral("min-height"), QStringLiteral("include"),
                                    QStringLiteral("exclude")};
    for (const QString &name : valueOptions)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    parser.addOption(QCommandLineOption(QStringLiteral("thumbnails")));
    // The parser's built-in help is not used; -h/--help is a plain flag so that the scan prints
    // its own usage text.
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));

    // parse treats the first element as the program name and skips it, so a placeholder goes in
    // front of the arguments that follow "scan".
    if (!parser.parse(QStringList{QStringLiteral("lumora-scan")} + arguments))
        return usageError(err, parserErrorReason(parser));
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(kScanUsage, out);
        return 0;
    }
    // No file and two files both fail here, before the page address is examined.
    if (parser.positionalArguments().size() != 1)
        return usageError(err, QStringLiteral("scan needs one saved page"));
    if (!parser.isSet(QStringLiteral("page-url")))
        return usageError(err, QStringLiteral("scan needs --page-url, the address the page was saved from"));

    // Links are resolved against the page's address: without a web address
    // every relative link would silently drop out.
    PageScanRequest request;
    // Stored as UTF-8 bytes, the form both the request and isScannablePageAddress take.
    request.pageUrl = parser.value(QStringLiteral("page-url")).toUtf8();
    if (!Controller::isScannablePageAddress(request.pageUrl)) {
        return usageError(err, QStringLiteral("--page-url needs an absolute http or https address"));
    }

    request.thumbnails = parser.isSet(QStringLiteral("thumbnails"));
    // level goes into a local optional because request.level is a plain value with its own
    // default: with no --level, value_or writes that default back; with --level 3 it becomes 3.
    std::optional<int> level;
    // The || chain stops at the first bad number, so only one usage line is printed; that line is
    // already written, so 2 is returned directly.
    if (!readNumber(parser, QStringLiteral("level"), level, err)
        || !readNumber(parser, QStringLiteral("max-level"), request.maxLevel, err)
        || !readNumber(parser, QStringLiteral("min-width"), request.minWidth, err)
        || !readNumber(parser, QStringLiteral("min-height"), request.minHeight, err))
        return 2;
    request.level = level.value_or(request.level);
    // Set only when given, so an absent option keeps the request's default.
    if (parser.isSet(QStringLiteral("include")))
        request.include = parser.value(QStringLiteral("include"));
    if (parser.isSet(QStringLiteral("exclude")))
        request.exclude = parser.value(QStringLiteral("exclude"));

    // The check above guarantees exactly one positional argument.
    const QString path = parser.positionalArguments().constFirst();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be read is not wrong usage: it exits 1 with the reason from
        // QFile::errorString.
        std::fprintf(err, "lumora scan: error: cannot read %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return 1;
    }
    request.page = file.readAll();

    const PageScanResult result = Controller::scanPage(request);
    // The title line is printed first even when it is empty, so line one is always the title and
    // every later line is a record.
    writeLine(out, result.title.toUtf8());
    for (const QByteArray &record : result.found)
        writeLine(out, record);
    // Flushed so that the whole output is in the stream when a caller reads it right after the
    // return.
    std::fflush(out);
    return 0;
}
