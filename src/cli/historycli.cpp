#include "cli/clicommands.h"

#include "search/controller.h"
#include "cli/clisession.h"
#include "html/addresslogin.h"
#include "search/picturecommands.h"
#include "search/searchhistorycommands.h"
#include "search/searchpicturefiles.h"
#include "search/storedsearch.h"
#include "html/linkrecord.h"
#include "html/urlclass.h"
#include "history/searchhistory.h"
#include "search/crawlstate.h"

#include <QCommandLineParser>

#include <cstdio>
#include <functional>
#include <memory>

namespace {
int fail(const QString &reason)
{
    std::fprintf(stderr, "lumora: %s\n", qPrintable(reason.simplified()));
    return 1;
}

bool parse(QCommandLineParser &parser, const QStringList &arguments, const char *usage, int positional, int &status)
{
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    if (!parser.parse(QStringList{QStringLiteral("lumora")} + arguments)) {
        std::fprintf(stderr, "lumora: %s\n%s", qPrintable(parser.errorText()), usage);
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

const char *modeName(int mode)
{
    switch (mode) {
    case 0:
        return "any";
    case 1:
        return "thumbs";
    case 2:
        return "big";
    }
    return "?";
}

const char *stateName(int state)
{
    switch (state) {
    case SearchStopped:
        return "stopped";
    case SearchRunningState:
        return "running";
    case SearchFinished:
        return "finished";
    }
    return "?";
}

// A search's store, opened for this command only (the controller's open
// search and the settings stay as they are).
std::unique_ptr<StoredSearch> openStored(CliSession &session, const QString &name, QString &error)
{
    SearchHistoryNode *node = session.findSearch(name);
    if (!node) {
        error = QStringLiteral("no search named \"%1\" (see lumora searches)").arg(name);
        return nullptr;
    }
    const QString path = session.controller().searchHistory().storePathOf(node);
    try {
        return std::make_unique<StoredSearch>(path);
    } catch (const std::exception &e) {
        error = QStringLiteral("cannot open the search \"%1\": %2").arg(name, QString::fromUtf8(e.what()));
        return nullptr;
    }
}

// What a command does once its search is open; a thrown error fails it.
using StoredSearchCommand = std::function<int(StoredSearch &store)>;

// Starts a session, opens the search named by the first argument and runs
// command on it. A command that changes the store waits for no other
// program's search: it is refused while one runs.
int onStoredSearch(const QCommandLineParser &parser, bool changesStore, const StoredSearchCommand &command)
{
    CliSession session;
    QString error;
    if (!session.start(error) || (changesStore && !session.lockWorkspace(error)))
        return fail(error);
    const std::unique_ptr<StoredSearch> store = openStored(session, parser.positionalArguments().constFirst(), error);
    if (!store)
        return fail(error);
    try {
        return command(*store);
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
}

constexpr const char *kSearchesUsage = "Usage: lumora searches\n\n"
                                       "Lists the search history: name, mode, state, counters as\n"
                                       "pages:pictures->saved:failed, pictures in the store and start address.\n";
constexpr const char *kPicturesUsage = "Usage: lumora pictures NAME [--checked]\n\n"
                                       "Lists the pictures of a search, one per line: row, ticked, type, width x\n"
                                       "height, bytes, file, address, paired address. --checked: ticked only.\n";
constexpr const char *kTickUsage = "Usage: lumora tick NAME (--all | --none | --same-dir WEBDIR | --row K...) [--off]\n\n"
                                   "Ticks pictures of a thumbnails search for lumora big. Rows are the numbers\n"
                                   "lumora pictures shows; --off unticks the rows or the web directory.\n";
constexpr const char *kFailuresUsage = "Usage: lumora failures NAME\n\n"
                                       "Lists the pictures and pages of a search that failed, were refused by\n"
                                       "the size limits or skipped by robots.txt, one per line: address, tab,\n"
                                       "reason.\n";
constexpr const char *kDeleteUsage = "Usage: lumora delete NAME [--keep-pictures]\n\n"
                                     "Deletes a search from the history with its store; its picture files too\n"
                                     "when the setting isdeletepic is on, unless --keep-pictures is given.\n"
                                     "Asks nothing; prints what it removed.\n";
QString deletionReport(const SearchDeletion &done)
{
    const QString search = QStringLiteral("removed the search \"%1\"").arg(done.name);
    switch (done.pictures) {
    case SearchDeletion::Pictures::Removed:
        return search
            + QStringLiteral(" and its %1 in %2").arg(PictureCountText(done.removedPictures), done.pictureFolder);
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
    CliSession session;
    QString error;
    if (!session.start(error))
        return fail(error);
    const SearchHistory &history = session.controller().searchHistory();
    for (int i = 0; i < history.searchCount(); ++i) {
        const SearchHistoryNode *node = history.searchAt(i);
        const int icon = node->imageIndex() - 12;
        QString counters = QStringLiteral("-");
        QString pictures = QStringLiteral("-");
        QString start;
        // Busy in another program, or damaged: listed without figures.
        if (const auto summary = StoredSearch::summaryOf(history.storePathOf(node))) {
            counters = summary->counters;
            // Searches started before logins were taken out of addresses
            // may still hold one.
            start = MaskedAddress(summary->startAddress);
            pictures = QString::number(summary->pictureCount);
        }
        std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", qPrintable(node->text()), icon >= 0 ? modeName(icon / 3) : "?",
                    icon >= 0 ? stateName(icon % 3) : "?", qPrintable(counters), qPrintable(pictures),
                    qPrintable(start));
    }
    return 0;
}

int RunPicturesCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addOption(QCommandLineOption(QStringLiteral("checked")));
    int status = 0;
    if (!parse(parser, arguments, kPicturesUsage, 1, status))
        return status;
    const bool checkedOnly = parser.isSet(QStringLiteral("checked"));
    return onStoredSearch(parser, false, [&](StoredSearch &store) {
        const QList<PictureWithPair> rows = store.pictures();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const PictureRecord &p = rows[i].picture;
            if (checkedOnly && p.Checked != 1)
                continue;
            const PictureType *pictureType = PictureTypeOf(p.Type);
            const std::string_view type = pictureType ? pictureType->endings[0] : std::string_view("?");
            std::printf("%lld\t%s\t%.*s\t%dx%d\t%lld\t%s\t%s\t%s\n", static_cast<long long>(i + 1),
                        p.Checked == 1 ? "x" : "-", int(type.size()), type.data(), p.Width, p.Height,
                        static_cast<long long>(p.Size),
                        qPrintable(p.DiskDirectory + p.PictureName),
                        MaskedAddress(p.WebDirectory + p.OriginalName).constData(),
                        MaskedAddress(rows[i].UrlRef).constData());
        }
        return 0;
    });
}

int RunFailuresCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    int status = 0;
    if (!parse(parser, arguments, kFailuresUsage, 1, status))
        return status;
    return onStoredSearch(parser, false, [](StoredSearch &store) {
        for (const FailedAddress &failure : store.failures())
            std::printf("%s\t%s\n", MaskedAddress(failure.Url).constData(), qPrintable(failure.Reason.simplified()));
        return 0;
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
    QList<qint64> rows;
    for (const QString &text : parser.values(QStringLiteral("row"))) {
        bool ok = false;
        const qint64 row = text.toLongLong(&ok);
        if (!ok || row < 1) {
            std::fprintf(stderr, "lumora: --row needs a row number from lumora pictures\n");
            return 2;
        }
        rows.append(row);
    }
    const bool on = !parser.isSet(QStringLiteral("off"));

    // Ticks change a store: not while a search of another program runs.
    return onStoredSearch(parser, true, [&](StoredSearch &store) {
        // Pictures outside a link asked to be ticked, which the store refuses.
        qint64 own = 0;
        if (parser.isSet(QStringLiteral("all"))) {
            store.setAllChecked(true);
            own = store.ownBigPictureCount();
        } else if (parser.isSet(QStringLiteral("none"))) {
            store.setAllChecked(false);
        } else if (parser.isSet(QStringLiteral("same-dir"))) {
            store.setCheckedInDirectory(parser.value(QStringLiteral("same-dir")).toUtf8(), on);
        } else {
            const QList<PictureWithPair> pictures = store.pictures();
            for (const qint64 row : rows) {
                if (row > pictures.size())
                    return fail(QStringLiteral("row %1 does not exist (the search has %2 pictures)")
                                    .arg(row)
                                    .arg(pictures.size()));
            }
            for (const qint64 row : rows) {
                store.setChecked(pictures[row - 1].picture.id, on);
                own += on && IsOwnBigPicture(pictures[row - 1].UrlRef);
            }
        }
        qint64 ticked = 0;
        for (const PictureWithPair &row : store.pictures())
            ticked += row.picture.Checked == 1;
        std::printf("%lld of %lld pictures ticked\n", static_cast<long long>(ticked),
                    static_cast<long long>(store.pictureCount()));
        if (own > 0)
            std::printf("%s\n", qPrintable(PictureCommands::notTickedText(own)));
        return 0;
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
