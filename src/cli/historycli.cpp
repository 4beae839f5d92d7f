/*
 * Implements the commands that read or change the stored search history: listing searches, listing
 * the pictures or failures of one search, ticking pictures and deleting a search. Each command
 * builds a QCommandLineParser with its own options and hands it to parse, which handles help,
 * errors and the search-name count. The work then runs through inSession, which starts a session
 * on the stored searches, locks the workspace when the store changes, and turns a false result
 * into an error line and status 1. Listings go through Listing, which prints tab-separated rows
 * (with a header on a terminal) or JSON lines. Delete runs its own session because it needs the
 * session to find the search and answer its prompt.
 */
#include "cli/clicommands.h"

#include "cli/clisession.h"
#include "cli/shellwords.h"
#include "search/controller/controller.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <functional>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {
// Collapses line breaks and runs of spaces so the error stays on one line; status 1 is the error
// exit.
int fail(const QString &reason)
{
    std::fprintf(stderr, "lumora: error: %s\n", qPrintable(reason.simplified()));
    return 1;
}

// Parses the arguments of command, which takes one search name or none.
bool parse(QCommandLineParser &parser, const QStringList &arguments, const char *command, const char *usage,
           bool takesName, int &status)
{
    // Callers add their own options first, and help is added here for every command. The parser
    // takes the first item as the program name, so one is put in front.
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    if (!parser.parse(QStringList{QStringLiteral("lumora")} + arguments)) {
        status = usageError(command, parserErrorReason(parser));
        return false;
    }
    // Help prints the command's usage and stops with status 0. A false return means only that the
    // caller should return status, not that something failed.
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(usage, stdout);
        status = 0;
        return false;
    }
    const QStringList positional = parser.positionalArguments();
    // The name checks run in order: extra words for a command that takes no name, then more than
    // one name (lumora tick a b reports b), then a missing or blank name, so a name of only spaces
    // is refused too.
    if (!takesName && !positional.isEmpty()) {
        status = usageError(command,
                            QStringLiteral("%1 takes no name; given: %2")
                                .arg(QLatin1String(command), positional.join(QLatin1Char(' '))));
        return false;
    }
    if (takesName && positional.size() > 1) {
        status = usageError(
            command,
            QStringLiteral("one search name only; also given: %1").arg(positional.mid(1).join(QLatin1Char(' '))));
        return false;
    }
    if (takesName && (positional.isEmpty() || positional.constFirst().trimmed().isEmpty())) {
        status = usageError(
            command, QStringLiteral("%1 needs the name of a search from lumora searches").arg(QLatin1String(command)));
        return false;
    }
    return true;
}

// A listing's rows as a person or a script reads them: fields apart by
// tabs, with a header line only on a terminal (a script reading the pipe
// keeps its lines), or with --json one object a line named by the header.
class Listing
{
public:
    // header names the columns; every row passed to add must hold at least as many values, matched
    // by position.
    Listing(QStringList header, bool json)
        : m_header(std::move(header))
        , m_json(json)
    { }

    void add(const QJsonArray &row)
    {
        // The header goes out just before the first row, upper-cased, so name and mode become
        // NAME<tab>MODE. With JSON or a pipe it never appears.
        if (m_rows++ == 0 && !m_json && isatty(fileno(stdout)))
            std::printf("%s\n", qPrintable(m_header.join(QLatin1Char('\t')).toUpper()));
        if (m_json) {
            QJsonObject object;
            // Each header word becomes the key for the value at the same position.
            for (qsizetype i = 0; i < m_header.size(); ++i)
                object.insert(m_header[i], row[i]);
            std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
            return;
        }
        QStringList fields;
        for (const auto &value : row)
            fields.append(value.isDouble() ? QString::number(value.toInteger()) : value.toString());
        std::printf("%s\n", qPrintable(fields.join(QLatin1Char('\t'))));
    }

    // Says so when there was nothing to list; standard output stays empty
    // for a script.
    void end(const QString &whenEmpty) const
    {
        // With --json nothing is said either, so an empty listing is simply empty output.
        if (m_rows == 0 && !m_json)
            std::fprintf(stderr, "%s\n", qPrintable(whenEmpty));
    }

private:
    QStringList m_header;
    bool m_json;
    // Counts the rows added so far; it decides both the header line and the empty message.
    qsizetype m_rows = 0;
};

// Unknown, and any value not listed, fall through the switch to ?.
const char *modeName(StoredSearchListing::Mode mode)
{
    switch (mode) {
    case StoredSearchListing::Mode::AnyPictures:
        return "any";
    case StoredSearchListing::Mode::Thumbnails:
        return "thumbs";
    case StoredSearchListing::Mode::BigPictures:
        return "big";
    case StoredSearchListing::Mode::Unknown:
        break;
    }
    return "?";
}

const char *stateName(StoredSearchListing::State state)
{
    switch (state) {
    case StoredSearchListing::State::Stopped:
        return "stopped";
    case StoredSearchListing::State::Running:
        return "running";
    case StoredSearchListing::State::Finished:
        return "finished";
    case StoredSearchListing::State::Unknown:
        break;
    }
    return "?";
}

// What a command does with the started session; false with the reason in
// error fails it.
using SessionCommand = std::function<bool(Controller &controller, QString &error)>;

// Starts a session on the stored searches and runs command on it. A
// command that changes a store waits for no other program's search: it is
// refused while one runs.
int inSession(bool changesStore, const SessionCommand &command)
{
    CliSession session(CliSession::Scope::StoredSearches);
    // holdWarnings is called before the command and endCommand with the final status after it;
    // runDeleteCommand repeats this pairing.
    session.prompts().holdWarnings();
    QString error;
    int status = 0;
    // Whichever step returns false first ends the chain: a failed start skips the lock and the
    // command, and a failed lock skips the command. fail then prints what error holds.
    if (!session.start(error) || (changesStore && !session.lockWorkspace(error))
        || !command(session.controller(), error))
        status = fail(error);
    session.prompts().endCommand(status);
    return status;
}

// Printed by parse for -h or --help.
constexpr const char *kSearchesUsage =
    "Usage: lumora searches [--json]\n\n"
    "Lists the search history, one search a line, the fields apart by tabs: name,\n"
    "mode, state (running while a program runs it, stopped, finished), counters\n"
    "as pages:pictures->saved:failed, pictures in the store and start address.\n"
    "On a terminal a header line comes first; an empty history is said on\n"
    "standard error.\n"
    "  --json       one JSON object a line: name, mode, state, counters, pictures,\n"
    "               address\n"
    "A name that starts with \"-\" is given after \"--\": lumora continue -- '-x-'.\n";
constexpr const char *kPicturesUsage =
    "Usage: lumora pictures NAME [--checked] [--json]\n\n"
    "Lists the pictures of a search, one per line, the fields apart by tabs: row\n"
    "(for lumora tick), x when ticked or -, type, width x height in pixels (- when\n"
    "not known: saved by an older Lumora), bytes, file, address, and the address of\n"
    "the big picture behind a thumbnail (- when none). On a terminal a header line\n"
    "comes first.\n"
    "  --checked    only the ticked pictures (default: all)\n"
    "  --json       one JSON object a line: row, ticked, type, size, bytes, file,\n"
    "               address, big\n"
    "Reads a search the window has open too.\n";
constexpr const char *kTickUsage =
    "Usage: lumora tick NAME (--all | --none | --same-dir WEBDIR | --row K...) [--off]\n\n"
    "Ticks pictures of a thumbnails search for lumora big. Give exactly one of:\n"
    "  --all             tick every picture\n"
    "  --none            untick every picture\n"
    "  --same-dir WEBDIR tick the pictures whose address is in this web folder\n"
    "  --row K           tick row K of lumora pictures (give it again for more rows)\n"
    "  --off             untick the rows or the web folder instead (default: tick)\n";
constexpr const char *kFailuresUsage = "Usage: lumora failures NAME [--json]\n\n"
                                       "Lists the pictures and pages of a search that failed, were refused by\n"
                                       "the size limits or skipped by robots.txt, one per line: address, tab,\n"
                                       "reason. On a terminal a header line comes first. Reads a search the window\n"
                                       "has open too.\n"
                                       "  --json       one JSON object a line: address, reason\n";
constexpr const char *kDeleteUsage =
    "Usage: lumora delete NAME [--keep-pictures]\n\n"
    "Deletes a search from the history with its store, and moves its picture files to\n"
    "the desktop's trash too when\n"
    "Options > *System* > Delete All Included Pictures When Deleting My Search Items\n"
    "is on (default: on). Asks nothing; prints what it removed.\n"
    "  --keep-pictures  keep the picture files whatever the option says\n";
// Declared ahead so that runDeleteCommand, defined outside this namespace, can call it.
int deleteSearch(CliSession &session, const QCommandLineParser &parser);

// One line for the deletion, such as removed the search "Gallery", kept its pictures. None, and
// any unlisted value, give the no-pictures wording.
QString deletionReport(const SearchDeletion &done)
{
    const QString search = QStringLiteral("removed the search \"%1\"").arg(done.name);
    switch (done.pictures) {
    case SearchDeletion::Pictures::Removed:
        return search
            + QStringLiteral(" and moved its %1 in %2 to the trash")
                  .arg(done.removedPicturesText(), done.pictureFolder);
    case SearchDeletion::Pictures::Kept:
        return search + QStringLiteral(", kept its pictures");
    case SearchDeletion::Pictures::Unknown:
        return search + QStringLiteral("; its store could not be read, so its pictures were left alone");
    case SearchDeletion::Pictures::None:
        break;
    }
    return search + QStringLiteral("; it had no pictures on disk");
}
} // namespace

int runSearchesCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    int status = 0;
    parser.addOption(QCommandLineOption(QStringLiteral("json")));
    if (!parse(parser, arguments, "searches", kSearchesUsage, false, status))
        return status;
    const bool json = parser.isSet(QStringLiteral("json"));
    // Listing only reads, so the workspace is not locked.
    return inSession(false, [json](Controller &controller, QString &) {
        Listing listing({"name", "mode", "state", "counters", "pictures", "address"}, json);
        for (const StoredSearchListing &search : controller.storedSearchListings()) {
            // Busy in another program, or damaged: listed without figures.
            const QString counters = search.storeRead ? search.counters : QStringLiteral("-");
            // A search whose store was not read shows - in both figure fields; in JSON, pictures
            // is then the string - instead of a number.
            const QJsonValue pictures = search.storeRead ? QJsonValue(search.pictureCount) : QJsonValue(u"-"_s);
            listing.add({search.name, QLatin1String(modeName(search.mode)), QLatin1String(stateName(search.state)),
                         counters, pictures, search.startAddress});
        }
        listing.end(QStringLiteral("no searches yet (lumora get URL starts one)"));
        return true;
    });
}

int runPicturesCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringLiteral("checked")));
    parser.addOption(QCommandLineOption(QStringLiteral("json")));
    int status = 0;
    if (!parse(parser, arguments, "pictures", kPicturesUsage, true, status))
        return status;
    const bool checkedOnly = parser.isSet(QStringLiteral("checked"));
    const bool json = parser.isSet(QStringLiteral("json"));
    // The lambda captures the parser by reference; inSession calls it before returning, while the
    // parser still exists.
    return inSession(false, [&](Controller &controller, QString &error) {
        const QString name = parser.positionalArguments().constFirst();
        QList<StoredPictureRow> rows;
        // On false, error is left for inSession to print.
        if (!controller.storedPictures(name, rows, error))
            return false;
        Listing listing({"row", "ticked", "type", "size", "bytes", "file", "address", "big"}, json);
        for (const StoredPictureRow &p : rows) {
            // --checked filters after reading, so the row numbers stay those of the full list.
            if (checkedOnly && !p.ticked)
                continue;
            // The size needs both sides positive: 800 by 600 gives 800x600, and a width or height
            // of 0 gives -.
            const QString size =
                p.width > 0 && p.height > 0 ? QStringLiteral("%1x%2").arg(p.width).arg(p.height) : QStringLiteral("-");
            listing.add({p.row, QLatin1String(p.ticked ? "x" : "-"), QString::fromLatin1(p.type), size, p.bytes, p.file,
                         QString::fromUtf8(p.address),
                         p.pairedAddress.isEmpty() ? u"-"_s : QString::fromUtf8(p.pairedAddress)});
        }
        // With --checked this reads, for example, no ticked pictures in "Gallery"; without it, no
        // pictures in "Gallery".
        listing.end(QStringLiteral("no %1pictures in \"%2\"").arg(checkedOnly ? u"ticked "_s : QString(), name));
        return true;
    });
}

int runFailuresCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    int status = 0;
    parser.addOption(QCommandLineOption(QStringLiteral("json")));
    if (!parse(parser, arguments, "failures", kFailuresUsage, true, status))
        return status;
    const bool json = parser.isSet(QStringLiteral("json"));
    return inSession(false, [&](Controller &controller, QString &error) {
        const QString name = parser.positionalArguments().constFirst();
        QList<StoredFailureRow> rows;
        if (!controller.storedFailures(name, rows, error))
            return false;
        Listing listing({"address", "reason"}, json);
        for (const StoredFailureRow &failure : rows)
            listing.add({QString::fromUtf8(failure.address), failure.reason.simplified()});
        listing.end(QStringLiteral("nothing failed in \"%1\"").arg(name));
        return true;
    });
}

int runTickCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringLiteral("all")));
    parser.addOption(QCommandLineOption(QStringLiteral("none")));
    parser.addOption(QCommandLineOption(QStringLiteral("off")));
    parser.addOption(QCommandLineOption(QStringLiteral("same-dir"), QString(), QStringLiteral("WEBDIR")));
    parser.addOption(QCommandLineOption(QStringLiteral("row"), QString(), QStringLiteral("K")));
    int status = 0;
    if (!parse(parser, arguments, "tick", kTickUsage, true, status))
        return status;
    // Counts the selection options given. --off is not one of them, so --all --off is accepted
    // while --all --row 2 is not.
    const int choices = int(parser.isSet(QStringLiteral("all"))) + int(parser.isSet(QStringLiteral("none")))
        + int(parser.isSet(QStringLiteral("same-dir"))) + int(parser.isSet(QStringLiteral("row")));
    if (choices != 1)
        return usageError("tick", QStringLiteral("give exactly one of --all, --none, --same-dir, --row"));
    TickRequest request;
    // Every --row value is checked before any session starts: --row 3 --row 7 gives rows 3 and 7,
    // while --row 0 or --row x is wrong usage.
    for (const QString &text : parser.values(QStringLiteral("row"))) {
        bool ok = false;
        const qint64 row = text.toLongLong(&ok);
        if (!ok || row < 1) {
            return usageError("tick", QStringLiteral("--row needs a row number from lumora pictures"));
        }
        request.rows.append(row);
    }
    // --off only flips the direction of whichever single choice was given.
    request.on = !parser.isSet(QStringLiteral("off"));
    if (parser.isSet(QStringLiteral("all"))) {
        request.choice = TickRequest::Choice::All;
    } else if (parser.isSet(QStringLiteral("none"))) {
        request.choice = TickRequest::Choice::None;
    } else if (parser.isSet(QStringLiteral("same-dir"))) {
        request.choice = TickRequest::Choice::WebDirectory;
        request.webDirectory = parser.value(QStringLiteral("same-dir")).toUtf8();
    } else {
        request.choice = TickRequest::Choice::Rows;
    }

    // Ticks change a store: not while a search of another program runs.
    return inSession(true, [&](Controller &controller, QString &error) {
        TickOutcome outcome;
        if (!controller.tickStoredPictures(parser.positionalArguments().constFirst(), request, outcome, error))
            return false;
        std::printf("%lld of %lld pictures ticked\n", static_cast<long long>(outcome.ticked),
                    static_cast<long long>(outcome.pictures));
        if (outcome.refused > 0)
            std::printf("%s\n", qPrintable(outcome.notTicked));
        return true;
    });
}

int runDeleteCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringLiteral("keep-pictures")));
    int status = 0;
    if (!parse(parser, arguments, "delete", kDeleteUsage, true, status))
        return status;
    // Built here rather than through inSession because deleteSearch needs the session itself, to
    // find the search and to set the prompt's answer.
    CliSession session;
    session.prompts().holdWarnings();
    status = deleteSearch(session, parser);
    session.prompts().endCommand(status);
    return status;
}

namespace {
int deleteSearch(CliSession &session, const QCommandLineParser &parser)
{
    QString error;
    // Deleting changes the store, so the workspace lock is taken before anything else.
    if (!session.start(error) || !session.lockWorkspace(error))
        return fail(error);
    const QString name = parser.positionalArguments().constFirst();
    SearchHistoryNode *node = session.findSearch(name);
    if (!node)
        return fail(QStringLiteral("no search named \"%1\" (see lumora searches)").arg(name));
    Controller &controller = session.controller();
    const bool keepPictures = parser.isSet(QStringLiteral("keep-pictures"));
    // --keep-pictures turns the controller's own setting off as well as answering the prompt no;
    // without it, the setting is left as it is.
    if (keepPictures)
        controller.setDeletePicturesWithSearch(false);
    // Naming the search on the command line is the answer: a script is
    // never held up by the question the window asks.
    session.prompts().setDeletePicturesWithSearch(!keepPictures);
    SearchDeletion done;
    // Open, delete and close run in one try block; an exception from any of them becomes an error
    // line with its message and status 1.
    try {
        // An entry whose store cannot be opened stays selected and is deleted all the same.
        controller.openSearch(node);
        done = controller.deleteCurrentSearch();
        controller.closeSearchStore();
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    // Success needs both the deletion flag and the name gone from the session's history; if either
    // check fails, it is reported as not deleted.
    if (!done.deleted || session.findSearch(name))
        return fail(QStringLiteral("the search \"%1\" was not deleted").arg(name));
    // The history is saved only after the deletion is confirmed, and a failed save still ends with
    // status 1.
    if (QString error; !controller.saveSearchHistory(&error))
        return fail(error);
    // Printed only after every step has returned success.
    std::printf("%s\n", qPrintable(deletionReport(done)));
    return 0;
}
} // namespace
