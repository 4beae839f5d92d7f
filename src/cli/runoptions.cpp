#include "cli/runoptions.h"

#include "search/controller/controller.h"
#include "cli/clisession.h"
#include "settings/settingsrecords.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
struct NumberOption
{
    const char *name;
    std::optional<int> RunOptions::*field;
    int minimum;
    int maximum;
};

const NumberOption kNumbers[] = {
    {"depth", &RunOptions::depth, 1, 10},
    {"threads", &RunOptions::threads, 2, 8},
    {"timeout", &RunOptions::timeout, 1, 86400},
    {"min-size", &RunOptions::minSize, 0, 1000000},
    {"max-size", &RunOptions::maxSize, 0, 1000000},
    {"min-width", &RunOptions::minWidth, 0, 100000},
    {"min-height", &RunOptions::minHeight, 0, 100000},
    {"retry-wait", &RunOptions::retryWait, 0, 3600},
    {"per-host", &RunOptions::perHost, 0, 8},
    {"host-delay", &RunOptions::hostDelay, 0, 600000},
    {"thumb-size", &RunOptions::thumbSize, 1, 1000000},
    {"extended-depth", &RunOptions::extendedDepth, 0, 10},
};

const char *const kFlags[] = {"no-jpg",
                              "no-gif",
                              "no-webp",
                              "no-avif",
                              "within-site",
                              "all-urls",
                              "original-names",
                              "stamp-names",
                              "clear-substrings-if-missing",
                              "save",
                              "quiet",
                              "keep-duplicates",
                              "skip-duplicates",
                              "json",
                              "scripts",
                              "ask-password",
                              "save-password"};
const char *const kTexts[] = {"subdir", "include", "exclude",  "substrings", "max-time",      "progress",
                              "proxy",  "user",    "password", "user-agent", "ca-certificate"};
const char *const kPolitenessFlags[] = {"robots", "no-robots"};
} // namespace

const char *RunOptions::helpText()
{
    return "Run options (this run only unless --save is given). Without an option the run uses\n"
           "the saved settings; the defaults below are those of a new settings file:\n"
           "  -o, --output DIR       pictures folder to save under (default: Lumora in the\n"
           "                         desktop's Pictures folder, e.g. ~/Pictures/Lumora)\n"
           "  --subdir NAME          subfolder of the pictures folder to save into (default: one\n"
           "                         named after each search, e.g. ~/Pictures/Lumora/Cats)\n"
           "  --depth N              how many links deep to follow from the start page, 1 to 10\n"
           "                         (default 2)\n"
           "  --threads N            requests at once, 2 to 8 (default 6)\n"
           "  --timeout SECONDS      a request ends when its server stays silent this long, or\n"
           "                         when its body comes slower than 1024 bytes/s over this long\n"
           "                         (default 60); a silent server is tried again, twice\n"
           "  --min-size KB          smallest picture kept, in KB (default 0)\n"
           "  --max-size KB          largest picture kept, in KB (default 51200, i.e. 50 MB)\n"
           "  --thumb-size KB        thumbnail searches (lumora thumbs) only: largest thumbnail\n"
           "                         kept, in KB (default 300); the byte and pixel limits above\n"
           "                         are for the big pictures\n"
           "  --extended-depth N     how many pages deep lumora big looks behind a thumbnail\n"
           "                         whose link leads to a page, 0 to 10 (default 1: the page\n"
           "                         it links, where a gallery shows the photo; 0: only\n"
           "                         thumbnails that link a picture); the value of the big run\n"
           "                         counts\n"
           "  --min-width PX         smallest width kept, in pixels (default 0: any)\n"
           "  --min-height PX        smallest height kept, in pixels (default 0: any)\n"
           "                         A size the page gives (WIDTH, HEIGHT) is checked before the\n"
           "                         picture is fetched; where the page gives none, the picture's\n"
           "                         own size once fetched, and a smaller one is refused (lumora\n"
           "                         failures lists it)\n"
           "  --no-jpg, --no-gif, --no-webp, --no-avif\n"
           "                         skip that picture type (default: every type is saved; PNG\n"
           "                         always is)\n"
           "  --within-site, --all-urls\n"
           "                         follow only pages of the start site, or pages anywhere\n"
           "                         (default: --within-site; pictures are taken from any host\n"
           "                         either way)\n"
           "  --original-names       save under the names the pictures have on the web (default:\n"
           "                         --stamp-names, the name with the date and time)\n"
           "  --keep-duplicates      save a picture whose bytes were saved already (default:\n"
           "                         --skip-duplicates, record it as a duplicate of that one)\n"
           "  --include WORDS        thumbnail searches (lumora thumbs) only: follow only the\n"
           "                         start page's links whose text holds one of the words\n"
           "                         (default: no keyword filter)\n"
           "  --exclude WORDS        thumbnail searches only: leave out the start page's links\n"
           "                         whose text holds one of the words (default: no keyword\n"
           "                         filter)\n"
           "  --substrings TEXT      pin the start page down to the link holding TEXT (default:\n"
           "                         the search's own, none for a new one)\n"
           "  --clear-substrings-if-missing     answer Yes when TEXT is not on the start page\n"
           "                         (default: No, the search stops)\n"
           "  --max-time SECONDS     stop the run after this long (exit 130; continue later;\n"
           "                         default: no limit)\n"
           "  --retry-wait SECONDS   rest of an address the server failed (refused, time-out, 5xx,\n"
           "                         429) before its second try; 3x that before the third\n"
           "                         (default 10)\n"
           "  --per-host N           requests at once to one host, 0 to 8 (default 0: as many as\n"
           "                         --threads)\n"
           "  --host-delay MS        milliseconds at least between two requests to one host\n"
           "                         (default 0)\n"
           "  --robots, --no-robots  obey each host's robots.txt, or not (default: --robots)\n"
           "  --scripts              run each page's scripts in a browser engine before it is\n"
           "                         read, so pictures that scripts put on the page are found;\n"
           "                         several times slower (default: off; needs lumora-render)\n"
           "  --save                 keep these options in the settings (default: this run only)\n"
           "\n"
           "Reaching the site:\n"
           "  --proxy URL            the http proxy, http://[USER[:PASSWORD]@]HOST[:PORT]; a USER\n"
           "                         without a password is asked for it on the terminal\n"
           "                         (default: Options > Connection, else the http_proxy,\n"
           "                         https_proxy, all_proxy and no_proxy variables)\n"
           "  --user NAME            the site's login (Basic), sent to the start address's host\n"
           "                         only; a login in the address (http://NAME:PW@host/) is the\n"
           "                         same (default: Options > Connection, else ~/.netrc)\n"
           "  --password PW          its password (seen by other users in the process list:\n"
           "                         prefer --ask-password; default: the keyring's, else asked\n"
           "                         on a terminal)\n"
           "  --ask-password         ask the password on the terminal, not shown as typed (default:\n"
           "                         asked only when no password is known)\n"
           "  --save-password        where there is no keyring, keep the passwords in\n"
           "                         ~/.config/Brackwell/Lumora/passwords, readable by you only,\n"
           "                         so that continue and big find them (default: the keyring\n"
           "                         keeps them; without one they are asked again)\n"
           "  --user-agent TEXT      the User-Agent header of every request (default: the\n"
           "                         saved one, Lumora-Snaprill in a new settings file)\n"
           "  --ca-certificate FILE  trust the certificate authorities of this PEM file besides\n"
           "                         the system's, for a site signed by a private one (default:\n"
           "                         Options > Connection > CA Certificate, none in a new\n"
           "                         settings file)\n"
           "A search keeps its login, proxy and --ca-certificate file for continue and big;\n"
           "their passwords go to the keyring, never to the search's store, the history or\n"
           "any output.\n"
           "\n"
           "Output:\n"
           "  --progress=MODE        bar: one live line fitted to the terminal; lines: a line at\n"
           "                         most once a second; none: only the result (default: bar on a\n"
           "                         terminal, lines in a pipe or file)\n"
           "  --quiet                the same as --progress=none\n"
           "  --json                 one JSON object a line on standard output for each address\n"
           "                         that ended, then a summary; progress and the result go to\n"
           "                         standard error (default: off). Each address:\n"
           "                           event     saved, duplicate, refused, failed, skipped,\n"
           "                                     unrendered (--scripts: a page read without\n"
           "                                     its scripts, the reason says why) or\n"
           "                                     contained (--scripts: a page rendered with\n"
           "                                     some of its requests refused, and why)\n"
           "                           kind      picture or page\n"
           "                           address   its address; referrer: the page it was on\n"
           "                           file, bytes, width, height   saved and duplicate (for a\n"
           "                                     duplicate the file it equals); 0: not known\n"
           "                           reason    all but saved and duplicate: why\n"
           "                         The summary: event \"summary\", outcome (finished,\n"
           "                         unfinished, stopped, failed, not-started, nothing-to-fetch),\n"
           "                         search, saved, failed, refused, skipped, duplicates, filters\n"
           "                         (count, what, option for each filter that left pictures\n"
           "                         out), seconds, folder, exit_status; a command that ends\n"
           "                         before a run begins gives only event, outcome and\n"
           "                         exit_status\n"
           "\n"
           "Exit status: 0 done, 4 done but some addresses failed, 5 addresses left waiting\n"
           "that the run could not start, 130 stopped (continue later), 1 error, 2 wrong usage.\n";
}

void RunOptions::addTo(QCommandLineParser &parser)
{
    for (const NumberOption &number : kNumbers)
        parser.addOption(QCommandLineOption(QString::fromLatin1(number.name), QString(), QStringLiteral("N")));
    for (const char *text : kTexts)
        parser.addOption(QCommandLineOption(QString::fromLatin1(text), QString(), QStringLiteral("TEXT")));
    for (const char *flag : kFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(flag)));
    for (const char *flag : kPolitenessFlags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(flag)));
    parser.addOption(
        QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")}, QString(), QStringLiteral("DIR")));
}

bool RunOptions::readFrom(const QCommandLineParser &parser, QString &error)
{
    for (const NumberOption &number : kNumbers) {
        const QString name = QString::fromLatin1(number.name);
        if (!parser.isSet(name))
            continue;
        bool ok = false;
        const int value = parser.value(name).toInt(&ok);
        if (!ok || value < number.minimum || value > number.maximum) {
            error = QStringLiteral("--%1 needs a whole number from %2 to %3")
                        .arg(name)
                        .arg(number.minimum)
                        .arg(number.maximum);
            return false;
        }
        this->*(number.field) = value;
    }
    auto flag = [&](const char *name) { return parser.isSet(QString::fromLatin1(name)); };
    auto text = [&](const char *name, std::optional<QString> &field) {
        if (parser.isSet(QString::fromLatin1(name)))
            field = parser.value(QString::fromLatin1(name));
    };
    noJpg = flag("no-jpg");
    noGif = flag("no-gif");
    noWebp = flag("no-webp");
    noAvif = flag("no-avif");
    withinSite = flag("within-site");
    allUrls = flag("all-urls");
    originalNames = flag("original-names");
    stampNames = flag("stamp-names");
    keepDuplicates = flag("keep-duplicates");
    skipDuplicates = flag("skip-duplicates");
    clearSubstringsIfMissing = flag("clear-substrings-if-missing");
    save = flag("save");
    quiet = flag("quiet");
    json = flag("json");
    if (parser.isSet(QStringLiteral("progress"))) {
        progress = parser.value(QStringLiteral("progress"));
        if (progress != u"none" && progress != u"lines" && progress != u"bar") {
            error = QStringLiteral("--progress takes none, lines or bar");
            return false;
        }
        if (quiet && progress != u"none") {
            error = QStringLiteral("--quiet and --progress=%1 exclude each other").arg(progress);
            return false;
        }
    }
    scripts = flag("scripts");
    if (scripts) {
        if (const QString why = Controller::scriptsUnavailableReason(); !why.isEmpty()) {
            error = QStringLiteral("--scripts: %1").arg(why);
            return false;
        }
    }
    robots = flag("robots");
    noRobots = flag("no-robots");
    if (robots && noRobots) {
        error = QStringLiteral("--robots and --no-robots exclude each other");
        return false;
    }
    text("subdir", subdirectory);
    if (parser.isSet(QStringLiteral("output"))) {
        const QString folder = parser.value(QStringLiteral("output")).trimmed();
        if (folder.isEmpty()) {
            error = QStringLiteral("--output needs a folder");
            return false;
        }
        // Relative to where the command was given, as a shell user means it.
        output = QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    }
    text("include", include);
    text("exclude", exclude);
    text("substrings", substrings);
    if (withinSite && allUrls) {
        error = QStringLiteral("--within-site and --all-urls exclude each other");
        return false;
    }
    if (originalNames && stampNames) {
        error = QStringLiteral("--original-names and --stamp-names exclude each other");
        return false;
    }
    if (keepDuplicates && skipDuplicates) {
        error = QStringLiteral("--keep-duplicates and --skip-duplicates exclude each other");
        return false;
    }
    if (parser.isSet(QStringLiteral("max-time"))) {
        bool ok = false;
        maxTime = parser.value(QStringLiteral("max-time")).toInt(&ok);
        if (!ok || maxTime < 1) {
            error = QStringLiteral("--max-time needs a number of seconds");
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("proxy"))) {
        QString why;
        proxy = parseProxyAddress(parser.value(QStringLiteral("proxy")), &why);
        if (!proxy) {
            error = QStringLiteral("--proxy: %1").arg(why);
            return false;
        }
    }
    text("user", user);
    text("password", password);
    if (user && user->isEmpty()) {
        error = QStringLiteral("--user needs a name");
        return false;
    }
    askPassword = flag("ask-password");
    savePassword = flag("save-password");
    if (askPassword && password) {
        error = QStringLiteral("--password and --ask-password exclude each other");
        return false;
    }
    if (parser.isSet(QStringLiteral("user-agent"))) {
        userAgent = parser.value(QStringLiteral("user-agent")).trimmed();
        if (userAgent->isEmpty() || userAgent->contains(QRegularExpression(QStringLiteral("[\\x00-\\x1f]")))) {
            error = QStringLiteral("--user-agent needs a text on one line");
            return false;
        }
    }
    if (parser.isSet(QStringLiteral("ca-certificate"))) {
        const QFileInfo file(
            QDir::current().absoluteFilePath(parser.value(QStringLiteral("ca-certificate")).trimmed()));
        if (!file.isFile() || !file.isReadable()) {
            error = QStringLiteral("--ca-certificate: cannot read the file %1").arg(file.absoluteFilePath());
            return false;
        }
        caCertificate = file.absoluteFilePath();
    }
    return true;
}

void RunOptions::applyTo(SearchParameters &p) const
{
    if (proxy) {
        p.proxyEnabled = true;
        p.proxyAddress = QString::fromLatin1(proxy->host);
        p.proxyPort = QString::fromLatin1(proxy->port);
        p.proxyUser = proxy->user;
        p.proxyPassword = proxy->password;
    }
    if (user) {
        // Another user's password is not this one's.
        if (p.loginUser != *user)
            p.loginPassword.clear();
        p.loginEnabled = true;
        p.loginUser = *user;
    }
    if (password)
        p.loginPassword = *password;
    // The search keeps it for continue and big, as it keeps its login.
    if (caCertificate)
        p.caFile = *caCertificate;
    if (output)
        p.picturesFolder = *output;
    if (subdirectory)
        p.subdirectory = *subdirectory;
    if (depth)
        p.maxLevel = *depth;
    if (threads)
        p.slotCount = *threads;
    if (timeout)
        p.timeout = *timeout;
    if (minSize)
        p.minPictureSize = *minSize;
    if (maxSize)
        p.maxPictureSize = *maxSize;
    if (minWidth)
        p.minWidth = *minWidth;
    if (minHeight)
        p.minHeight = *minHeight;
    if (thumbSize)
        p.maxThumbnailSize = *thumbSize;
    if (extendedDepth)
        p.bigPictureLevels = *extendedDepth;
    if (perHost)
        p.hostSlots = *perHost;
    if (hostDelay)
        p.hostDelay = *hostDelay;
    if (robots || noRobots)
        p.robots = robots;
    if (scripts)
        p.scripts = true;
    if (noJpg)
        p.jpg = false;
    if (noGif)
        p.gif = false;
    if (noWebp)
        p.webp = false;
    if (noAvif)
        p.avif = false;
    if (withinSite)
        p.allSites = false;
    if (allUrls)
        p.allSites = true;
    if (originalNames)
        p.timeStampedNames = false;
    if (stampNames)
        p.timeStampedNames = true;
    if (keepDuplicates)
        p.skipDuplicates = false;
    if (skipDuplicates)
        p.skipDuplicates = true;
    if (include || exclude) {
        p.filterByText = true;
        if (include)
            p.includedText = *include;
        if (exclude)
            p.excludedText = *exclude;
    }
}

void RunOptions::applyTo(CliSession &session) const
{
    Controller &controller = session.controller();
    SearchParameters parameters = controller.searchParameters();
    applyTo(parameters);
    controller.setSearchParameters(parameters);
    if (retryWait)
        controller.setRetryWait(*retryWait);
    if (userAgent || caCertificate) {
        SystemSettings system = controller.systemSettings();
        if (userAgent)
            system.agent = *userAgent;
        if (caCertificate)
            system.caFile = *caCertificate;
        controller.setSystemSettings(system);
    }
    if (substrings)
        controller.setSubstrings(substrings->split(QLatin1Char('\n')));
    session.prompts().setClearSubstringsIfMissing(clearSubstringsIfMissing);
    if (save) {
        controller.saveSearchParameters();
        if (userAgent || caCertificate)
            controller.saveSystemSettings();
    }
}
