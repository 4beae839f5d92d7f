#include "cli/clicommands.h"

#include "search/controller/controller.h"
#include "cli/clisession.h"
#include "cli/jsonevents.h"
#include "cli/progressview.h"
#include "cli/runoptions.h"
#include "cli/searchrunner.h"
#include "cli/shellwords.h"
#include "cli/terminalpassword.h"
#include "html/addresslogin.h"
#include "settings/settingsrecords.h"
#include "search/views/opensearchview.h"
#include "search/views/searchsummary.h"

#include <QCommandLineParser>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace {
enum class RunKind
{
    Any,
    Thumbnails,
    Big,
    Continue
};

const char *usageOf(RunKind kind)
{
    switch (kind) {
    case RunKind::Any:
        return "Usage: lumora get URL [OPTIONS]\n\nCrawls URL and saves every picture that passes the filters.\n\n";
    case RunKind::Thumbnails:
        return "Usage: lumora thumbs URL [OPTIONS]\n\nCrawls URL and saves the thumbnails that stand inside links,\n"
               "each paired with its link's target (see lumora tick, lumora big).\n\n";
    case RunKind::Big:
        return "Usage: lumora big NAME [OPTIONS]\n\nFetches the big pictures behind the ticked thumbnails of the\n"
               "thumbnails search NAME.\n\n";
    case RunKind::Continue:
        return "Usage: lumora continue NAME [OPTIONS]\n\nContinues the stopped search NAME from its waiting "
               "addresses.\n\n";
    }
    return "";
}

void printUsage(RunKind kind, std::FILE *to)
{
    std::fputs(usageOf(kind), to);
    std::fputs(RunOptions::helpText(), to);
}

const char *commandOf(RunKind kind)
{
    switch (kind) {
    case RunKind::Any:
        return "get";
    case RunKind::Thumbnails:
        return "thumbs";
    case RunKind::Big:
        return "big";
    case RunKind::Continue:
        return "continue";
    }
    return "get";
}

int fail(const QString &reason)
{
    std::fprintf(stderr, "lumora: error: %s\n", qPrintable(reason.simplified()));
    return 1;
}

ProgressView::Mode progressMode(const RunOptions &options, std::FILE *out)
{
    if (options.quiet || options.progress == u"none")
        return ProgressView::Mode::None;
    if (options.progress == u"lines")
        return ProgressView::Mode::Lines;
    if (options.progress == u"bar")
        return ProgressView::Mode::Bar;
    return ProgressView::defaultFor(out);
}

int runSearch(RunKind kind, const RunOptions &options, const QString &target, CliSession &session, JsonEvents *json);

// The passwords the run's login and proxy need and no option, address or
// keyring gave: asked on the terminal, or the reason the run cannot go on
// (it would only collect refusals).
bool completePasswords(Controller &controller, const RunOptions &options, const QString &address, QString &error)
{
    SearchParameters p = controller.searchParameters();
    const QString host = QUrl(address).host();
    const bool login = p.loginEnabled && !p.loginUser.isEmpty();
    const bool proxyLogin = p.proxyEnabled && !p.proxyAddress.isEmpty() && !p.proxyUser.isEmpty();
    const auto ask = [&](const QString &what, const QString &user, const QString &where, QString &password) {
        const std::optional<QString> typed =
            askPasswordOnTerminal(QStringLiteral("Password of %1 for %2 %3: ").arg(user, what, where));
        if (!typed) {
            error = QStringLiteral("the %1 login \"%2\" for %3 has no password here: give %4 (with --save-password "
                                   "it is kept where there is no keyring)")
                        .arg(what, user, where,
                             what == u"proxy" ? QStringLiteral("it in --proxy http://USER:PASSWORD@HOST:PORT")
                                              : QStringLiteral("--password PW or --ask-password on a terminal"));
            return false;
        }
        password = *typed;
        return true;
    };
    if (options.askPassword && !login) {
        error = QStringLiteral("--ask-password asks the password of a login: give --user NAME");
        return false;
    }
    if (login && (options.askPassword || p.loginPassword.isEmpty())
        && !ask(QStringLiteral("site"), p.loginUser, host, p.loginPassword))
        return false;
    if (proxyLogin && p.proxyPassword.isEmpty()
        && !ask(QStringLiteral("proxy"), p.proxyUser, p.proxyAddress, p.proxyPassword))
        return false;
    controller.setSearchParameters(p);
    return true;
}

int runSearch(RunKind kind, const QStringList &arguments)
{
    QCommandLineParser parser;
    RunOptions::addTo(parser);
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    if (!parser.parse(QStringList{QStringLiteral("lumora")} + arguments))
        return usageError(commandOf(kind), parserErrorReason(parser));
    if (parser.isSet(QStringLiteral("help"))) {
        printUsage(kind, stdout);
        return 0;
    }
    const bool byAddress = kind == RunKind::Any || kind == RunKind::Thumbnails;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return usageError(commandOf(kind),
                          QStringLiteral("one %1 only; also given: %2")
                              .arg(byAddress ? QStringLiteral("address") : QStringLiteral("search name"),
                                   positional.mid(1).join(QLatin1Char(' '))));
    if (positional.isEmpty() || positional.constFirst().trimmed().isEmpty())
        return usageError(commandOf(kind),
                          byAddress ? QStringLiteral("%1 needs an address").arg(commandOf(kind))
                                    : QStringLiteral("%1 needs the name of a search from lumora "
                                                     "searches")
                                          .arg(commandOf(kind)));
    RunOptions options;
    QString error;
    if (!options.readFrom(parser, error))
        return usageError(commandOf(kind), error);
    CliSession session(CliSession::Scope::Searches, options.savePassword);
    // Until the run goes on, a warning may be the reason it cannot: it is
    // told as an error when the command fails.
    session.prompts().holdWarnings();
    std::unique_ptr<JsonEvents> json =
        options.json ? std::make_unique<JsonEvents>(session.controller(), stdout) : nullptr;
    QString target = positional.constFirst();
    if (byAddress) {
        // A login in the address is the run's login, as --user and
        // --password give it; the address goes on without it.
        const AddressLogin login = takeAddressLogin(target);
        if (login.found && !login.user.isEmpty()) {
            target = login.address;
            if (!options.user)
                options.user = login.user;
            if (!login.password.isEmpty() && !options.password && !options.askPassword)
                options.password = login.password;
        }
    }
    const int status = runSearch(kind, options, target, session, json.get());
    // A script reading the lines gets its last one also when no run began.
    if (json && !json->summaryWritten())
        json->writeNotStarted(status);
    session.prompts().endCommand(status);
    return status;
}

int runSearch(RunKind kind, const RunOptions &options, const QString &target, CliSession &session, JsonEvents *json)
{
    QString error;
    if (!session.start(error) || !session.lockWorkspace(error))
        return fail(error);
    Controller &controller = session.controller();

    if (kind == RunKind::Big || kind == RunKind::Continue) {
        SearchHistoryNode *node = session.findSearch(target);
        if (!node)
            return fail(QStringLiteral("no search named \"%1\" (see lumora searches)").arg(target));
        // Why it cannot be opened is the warning before.
        controller.openSearch(node);
        if (!controller.openSearchView().isOpen())
            return fail(QStringLiteral("cannot open the search \"%1\"").arg(target));
        // The URL box shows the opened search's start address, as in the window.
        controller.setUrlText(controller.openedSearchAddress());
        if (kind == RunKind::Continue) {
            const OpenSearchView &search = controller.openSearchView();
            if (search.waitingPageCount() == 0 && search.waitingPictureCount() == 0) {
                std::fprintf(options.json ? stderr : stdout, "nothing to continue: \"%s\" has no waiting address\n",
                             qPrintable(target));
                return 0;
            }
        }
    } else {
        controller.setUrlText(target);
    }

    try {
        options.applyTo(session);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
    if (!completePasswords(
            controller, options,
            kind == RunKind::Any || kind == RunKind::Thumbnails ? target : controller.openedSearchAddress(), error))
        return fail(error);

    // With --json standard output carries the JSON lines alone; what a
    // person reads goes to standard error.
    std::FILE *human = options.json ? stderr : stdout;
    ProgressView view(controller, progressMode(options, human), human);
    session.prompts().setBeforePrint([&view] { view.clearLine(); });
    session.prompts().setEndsRun([&controller](const QString &text) {
        return text == controller.runFailure() || text == controller.runFault();
    });
    SearchRunner runner(session, view, human);
    const SearchRunner::Outcome outcome = runner.run(
        [&] {
            switch (kind) {
            case RunKind::Any:
                controller.getAnyPictures();
                break;
            case RunKind::Thumbnails:
                controller.getThumbnails();
                break;
            case RunKind::Big:
                controller.getBigPictures();
                break;
            case RunKind::Continue:
                controller.continueSearch();
                break;
            }
        },
        options.maxTime);
    session.prompts().setBeforePrint({});
    runner.report(outcome);

    QString historyError;
    // The run kept its passwords for continue and big where passwords are
    // kept (never in the store); a file is named.
    if (const QString file = session.passwordFileWritten(); !file.isEmpty())
        std::fprintf(stderr,
                     "lumora: note: without a keyring the passwords are kept in %s, readable by you "
                     "only (delete it to forget them)\n",
                     qPrintable(file));
    const bool historySaved = controller.saveSearchHistory(&historyError);
    const int status = historySaved ? runner.exitStatus(outcome) : 1;
    if (json)
        json->writeSummary(SearchRunner::outcomeName(outcome), status, controller.pageTitle(), controller.summary(),
                           runner.seconds());
    controller.closeSearchStore();
    if (!historySaved)
        return fail(historyError);
    return status;
}
} // namespace

int runGetCommand(const QStringList &arguments, bool thumbnails)
{
    return runSearch(thumbnails ? RunKind::Thumbnails : RunKind::Any, arguments);
}

int runBigCommand(const QStringList &arguments)
{
    return runSearch(RunKind::Big, arguments);
}

int runContinueCommand(const QStringList &arguments)
{
    return runSearch(RunKind::Continue, arguments);
}
