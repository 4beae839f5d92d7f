#include "cli/runoptions.h"

#include "search/controller.h"
#include "cli/clisession.h"
#include "settings/settingsrecords.h"

#include <QCommandLineParser>
#include <QDir>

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
};

const char *const kFlags[] = {"no-jpg", "no-gif", "no-webp", "no-avif", "within-site", "all-urls", "original-names", "stamp-names",
                              "clear-substrings-if-missing", "save", "quiet", "keep-duplicates", "skip-duplicates"};
const char *const kTexts[] = {"subdir", "include", "exclude", "substrings", "max-time"};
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
           "  --depth N              link depth, 1 to 10 (max_level; default 2)\n"
           "  --threads N            requests at once, 2 to 8 (default 6)\n"
           "  --timeout SECONDS      time-out of one request (default 300)\n"
           "  --min-size KB, --max-size KB      picture byte-size window (default 0 to 51200,\n"
           "                         i.e. up to 50 MB)\n"
           "  --min-width PX, --min-height PX   smallest size the page gives (default 0)\n"
           "  --no-jpg, --no-gif     skip JPEG or GIF pictures\n"
           "  --no-webp, --no-avif   skip WebP or AVIF pictures (default: every type is saved)\n"
           "  --within-site          follow only addresses of the start site (--all-urls: any,\n"
           "                         the default)\n"
           "  --original-names       save under the web names (--stamp-names: time-stamped, the\n"
           "                         default)\n"
           "  --keep-duplicates      save a picture whose bytes were saved already (--skip-duplicates:\n"
           "                         record it as a duplicate of that one, the default)\n"
           "  --include WORDS, --exclude WORDS  keywords in link texts (switch the limitation on;\n"
           "                         default: none)\n"
           "  --substrings TEXT      pin the start page down to the link holding TEXT\n"
           "  --clear-substrings-if-missing     answer Yes when TEXT is not on the start page\n"
           "  --save                 keep these options in the settings\n"
           "  --max-time SECONDS     stop the run after this long (exit 130; continue later)\n"
           "  --retry-wait SECONDS   rest of an address the server failed (refused, time-out, 5xx, 429)\n"
           "                         before its second try; 3x that before the third (default 10)\n"
           "  --per-host N           requests at once to one host, 0 to 8; 0 (default): as many\n"
           "                         as --threads\n"
           "  --host-delay MS        milliseconds at least between two requests to one host\n"
           "                         (default 0)\n"
           "  --robots, --no-robots  obey each host's robots.txt, or not (default: not)\n"
           "  --quiet                no progress, only warnings and the result\n";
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
    parser.addOption(QCommandLineOption({QStringLiteral("o"), QStringLiteral("output")}, QString(), QStringLiteral("DIR")));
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
            error = QStringLiteral("--%1 needs a whole number from %2 to %3").arg(name).arg(number.minimum).arg(number.maximum);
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
    return true;
}

void RunOptions::applyTo(SearchParameters &p) const
{
    if (output)
        p.root_directory = *output;
    if (subdirectory)
        p.subdirectory = *subdirectory;
    if (depth)
        p.max_level = *depth;
    if (threads)
        p.thread_num = *threads;
    if (timeout)
        p.timeout = *timeout;
    if (minSize)
        p.size = *minSize;
    if (maxSize)
        p.size1 = *maxSize;
    if (minWidth)
        p.width = *minWidth;
    if (minHeight)
        p.height = *minHeight;
    if (perHost)
        p.hostslots = *perHost;
    if (hostDelay)
        p.hostdelay = *hostDelay;
    if (robots || noRobots)
        p.robots = robots;
    if (noJpg)
        p.jpg = false;
    if (noGif)
        p.gif = false;
    if (noWebp)
        p.webp = false;
    if (noAvif)
        p.avif = false;
    if (withinSite)
        p.urllink = false;
    if (allUrls)
        p.urllink = true;
    if (originalNames)
        p.save_mode = false;
    if (stampNames)
        p.save_mode = true;
    if (keepDuplicates)
        p.skipduplicates = false;
    if (skipDuplicates)
        p.skipduplicates = true;
    if (include || exclude) {
        p.selecttext = true;
        if (include)
            p.includestext = *include;
        if (exclude)
            p.notincludestext = *exclude;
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
    if (substrings)
        controller.setSubstrings(substrings->split(QLatin1Char('\n')));
    session.prompts().setClearSubstringsIfMissing(clearSubstringsIfMissing);
    if (save)
        controller.saveSearchParameters();
}
