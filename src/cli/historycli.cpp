#include "cli/clicommands.h"

#include "cli/clisession.h"
#include "search/controller.h"

#include <QCommandLineParser>

#include <cstdio>
#include <functional>

namespace {
int fail(const QString &reason)
{
    std::fprintf(stderr, "lumora: error: %s\n", qPrintable(reason.simplified()));
    return 1;
}

bool parse(QCommandLineParser &parser, const QStringList &arguments, const char *usage, int positional, int &status)
{
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    if (!parser.parse(QStringList{QStringLiteral("lumora")} + arguments)) {
        std::fprintf(stderr, "lumora: error: %s\n%s", qPrintable(parser.errorText()), usage);
        status = 2;
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(usage, stdout);
        status = 0;
        return false;
    }
    if (parser.positionalArguments().size() != positional) {
        std::fputs(usage, stderr);
        status = 2;
        return false;
    }
    return true;
}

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
    session.prompts().holdWarnings();
    QString error;
    int status = 0;
    if (!session.start(error) || (changesStore && !session.lockWorkspace(error))
        || !command(session.controller(), error))
        status = fail(error);
    session.prompts().endCommand(status);
    return status;
}

constexpr const char *kSearchesUsage = "Usage: lumora searches\n\n"
                                       "Lists the search history: name, mode, state, counters as\n"
                                       "pages:pictures->saved:failed, pictures in the store and start address.\n"
                                       "No options.\n";
constexpr const char *kPicturesUsage =
    "Usage: lumora pictures NAME [--checked]\n\n"
    "Lists the pictures of a search, one per line, the fields apart by tabs: row\n"
    "(for lumora tick), x when ticked or -, type, width x height in pixels (- when\n"
    "not known: saved by an older Lumora), bytes, file, address, and the address of\n"
    "the big picture behind a thumbnail (- when none).\n"
    "  --checked    only the ticked pictures (default: all)\n"
    "Reads a search the window has open too.\n";
constexpr const char *kTickUsage =
    "Usage: lumora tick NAME (--all | --none | --same-dir WEBDIR | --row K...) [--off]\n\n"
    "Ticks pictures of a thumbnails search for lumora big. Give exactly one of:\n"
    "  --all             tick every picture\n"
    "  --none            untick every picture\n"
    "  --same-dir WEBDIR tick the pictures whose address is in this web folder\n"
    "  --row K           tick row K of lumora pictures (give it again for more rows)\n"
    "  --off             untick the rows or the web folder instead (default: tick)\n";
constexpr const char *kFailuresUsage = "Usage: lumora failures NAME\n\n"
                                       "Lists the pictures and pages of a search that failed, were refused by\n"
                                       "the size limits or skipped by robots.txt, one per line: address, tab,\n"
                                       "reason. Reads a search the window has open too. No options.\n";
constexpr const char *kDeleteUsage =
    "Usage: lumora delete NAME [--keep-pictures]\n\n"
    "Deletes a search from the history with its store, and its picture files too when\n"
    "Options > *System* > Delete All Included Pictures When Deleting My Search Items\n"
    "is on (default: on). Asks nothing; prints what it removed.\n"
    "  --keep-pictures  keep the picture files whatever the option says\n";
int deleteSearch(CliSession &session, const QCommandLineParser &parser);

QString deletionReport(const SearchDeletion &done)
{
    const QString search = QStringLiteral("removed the search \"%1\"").arg(done.name);
    switch (done.pictures) {
    case SearchDeletion::Pictures::Removed:
        return search
            + QStringLiteral(" and its %1 in %2").arg(done.removedPicturesText(), done.pictureFolder);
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

int RunSearchesCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    int status = 0;
    if (!parse(parser, arguments, kSearchesUsage, 0, status))
        return status;
    return inSession(false, [](Controller &controller, QString &) {
        for (const StoredSearchListing &search : controller.storedSearchListings()) {
            // Busy in another program, or damaged: listed without figures.
            const QString counters = search.storeRead ? search.counters : QStringLiteral("-");
            const QString pictures = search.storeRead ? QString::number(search.pictureCount) : QStringLiteral("-");
            std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", qPrintable(search.name), modeName(search.mode),
                        stateName(search.state), qPrintable(counters), qPrintable(pictures),
                        qPrintable(search.startAddress));
        }
        return true;
    });
}

int RunPicturesCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringLiteral("checked")));
    int status = 0;
    if (!parse(parser, arguments, kPicturesUsage, 1, status))
        return status;
    const bool checkedOnly = parser.isSet(QStringLiteral("checked"));
    return inSession(false, [&](Controller &controller, QString &error) {
        QList<StoredPictureRow> rows;
        if (!controller.storedPictures(parser.positionalArguments().constFirst(), rows, error))
            return false;
        for (const StoredPictureRow &p : rows) {
            if (checkedOnly && !p.ticked)
                continue;
            const QByteArray size = p.width > 0 && p.height > 0
                ? QByteArray::number(p.width) + 'x' + QByteArray::number(p.height)
                : QByteArray("-");
            std::printf("%lld\t%s\t%s\t%s\t%lld\t%s\t%s\t%s\n", static_cast<long long>(p.row),
                        p.ticked ? "x" : "-", p.type.constData(), size.constData(),
                        static_cast<long long>(p.bytes), qPrintable(p.file), p.address.constData(),
                        p.pairedAddress.isEmpty() ? "-" : p.pairedAddress.constData());
        }
        return true;
    });
}

int RunFailuresCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    int status = 0;
    if (!parse(parser, arguments, kFailuresUsage, 1, status))
        return status;
    return inSession(false, [&](Controller &controller, QString &error) {
        QList<StoredFailureRow> rows;
        if (!controller.storedFailures(parser.positionalArguments().constFirst(), rows, error))
            return false;
        for (const StoredFailureRow &failure : rows)
            std::printf("%s\t%s\n", failure.address.constData(), qPrintable(failure.reason.simplified()));
        return true;
    });
}

int RunTickCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringLiteral("all")));
    parser.addOption(QCommandLineOption(QStringLiteral("none")));
    parser.addOption(QCommandLineOption(QStringLiteral("off")));
    parser.addOption(QCommandLineOption(QStringLiteral("same-dir"), QString(), QStringLiteral("WEBDIR")));
    parser.addOption(QCommandLineOption(QStringLiteral("row"), QString(), QStringLiteral("K")));
    int status = 0;
    if (!parse(parser, arguments, kTickUsage, 1, status))
        return status;
    const int choices = int(parser.isSet(QStringLiteral("all"))) + int(parser.isSet(QStringLiteral("none")))
        + int(parser.isSet(QStringLiteral("same-dir"))) + int(parser.isSet(QStringLiteral("row")));
    if (choices != 1) {
        std::fputs(kTickUsage, stderr);
        return 2;
    }
    TickRequest request;
    for (const QString &text : parser.values(QStringLiteral("row"))) {
        bool ok = false;
        const qint64 row = text.toLongLong(&ok);
        if (!ok || row < 1) {
            std::fprintf(stderr, "lumora: error: --row needs a row number from lumora pictures\n");
            return 2;
        }
        request.rows.append(row);
    }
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

int RunDeleteCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringLiteral("keep-pictures")));
    int status = 0;
    if (!parse(parser, arguments, kDeleteUsage, 1, status))
        return status;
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
    if (!session.start(error) || !session.lockWorkspace(error))
        return fail(error);
    const QString name = parser.positionalArguments().constFirst();
    SearchHistoryNode *node = session.findSearch(name);
    if (!node)
        return fail(QStringLiteral("no search named \"%1\" (see lumora searches)").arg(name));
    Controller &controller = session.controller();
    const bool keepPictures = parser.isSet(QStringLiteral("keep-pictures"));
    if (keepPictures)
        controller.setDeletePicturesWithSearch(false);
    // Naming the search on the command line is the answer: a script is
    // never held up by the question the window asks.
    session.prompts().setDeletePicturesWithSearch(!keepPictures);
    SearchDeletion done;
    try {
        // An entry whose store cannot be opened stays selected and is deleted all the same.
        controller.openSearch(node);
        done = controller.deleteCurrentSearch();
        controller.closeSearchStore();
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    if (!done.deleted || session.findSearch(name))
        return fail(QStringLiteral("the search \"%1\" was not deleted").arg(name));
    if (QString error; !controller.saveSearchHistory(&error))
        return fail(error);
    std::printf("%s\n", qPrintable(deletionReport(done)));
    return 0;
}
} // namespace
