#include "cli/scancommand.h"

#include "html/keywordfilter.h"
#include "html/pagescanhook.h"
#include "html/tagscanner.h"
#include "html/webaddress.h"
#include "platform/appdatafolder.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "platform/userprompts.h"
#include "settings/passwordvault.h"
#include "settings/settingsrecords.h"
#include "settings/settingsstore.h"

#include <QCommandLineParser>
#include <QFile>
#include <QTemporaryDir>

namespace {
constexpr const char *kScanUsage =
    "Usage: lumora scan FILE --page-url URL [--level N] [--max-level M] [--thumbnails]\n"
    "                   [--min-width W] [--min-height H] [--include WORDS] [--exclude WORDS]\n"
    "\n"
    "Scans a saved page as a search would and prints the page title, then every\n"
    "found link record, one per line. Settings not given come from the stored\n"
    "settings; --include or --exclude switch the keyword limitation on.\n";

// Nothing to ask on a dry run.
class SilentPrompts : public UserPrompts
{
public:
    void warn(const QString &) override {}
    bool confirm(const QString &) override { return false; }
};

// The stored search settings, read with the program's own read rules. The
// reading writes missing defaults back, so it reads a copy: a dry run
// leaves the settings file as it was, and never touches the keyring.
SearchParameters storedParameters()
{
    SearchParameters parameters;
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return parameters;
    const QString stored = ConfigFolder() + QStringLiteral("/Brackwell/Lumora/registry.conf");
    const QString copy = scratch.filePath(QStringLiteral("registry.conf"));
    if (QFile::exists(stored) && !QFile::copy(stored, copy))
        return parameters;
    try {
        Registry registry(copy);
        MemorySecretStore secrets;
        secrets.available = false;
        SilentPrompts prompts;
        PasswordVault vault(secrets, prompts);
        SettingsStore store(registry, vault);
        store.LoadSearchParameters(parameters, QString());
    } catch (const std::exception &) {
        return SearchParameters();
    }
    return parameters;
}

bool readNumber(const QCommandLineParser &parser, const QString &name, int &value, std::FILE *err)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const int number = parser.value(name).toInt(&ok);
    if (!ok) {
        std::fprintf(err, "lumora scan: --%s needs a whole number\n", qPrintable(name));
        return false;
    }
    value = number;
    return true;
}

void writeLine(std::FILE *out, const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), out);
    std::fputc('\n', out);
}
} // namespace

int RunScanCommand(const QStringList &arguments, std::FILE *out, std::FILE *err)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("the saved page"));
    const QString valueOptions[] = {QStringLiteral("page-url"), QStringLiteral("level"), QStringLiteral("max-level"),
                                    QStringLiteral("min-width"), QStringLiteral("min-height"),
                                    QStringLiteral("include"), QStringLiteral("exclude")};
    for (const QString &name : valueOptions)
        parser.addOption(QCommandLineOption(name, QString(), QStringLiteral("value")));
    parser.addOption(QCommandLineOption(QStringLiteral("thumbnails")));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));

    if (!parser.parse(QStringList{QStringLiteral("lumora-scan")} + arguments)) {
        std::fprintf(err, "lumora scan: %s\n%s", qPrintable(parser.errorText()), kScanUsage);
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(kScanUsage, out);
        return 0;
    }
    if (parser.positionalArguments().size() != 1 || !parser.isSet(QStringLiteral("page-url"))) {
        std::fputs(kScanUsage, err);
        return 2;
    }

    // Links are resolved against the page's address: without a web address
    // every relative link would silently drop out.
    const QByteArray pageUrl = parser.value(QStringLiteral("page-url")).toUtf8();
    if (!WebAddressBase(pageUrl).isValid()) {
        std::fprintf(err, "lumora scan: --page-url needs an absolute http or https address\n");
        return 2;
    }

    const SearchParameters stored = storedParameters();
    PageScanSettings settings;
    settings.thumbnails = parser.isSet(QStringLiteral("thumbnails"));
    settings.max_level = stored.max_level;
    // A thumbnails search runs without a minimum picture size.
    settings.width = settings.thumbnails ? 0 : stored.width;
    settings.height = settings.thumbnails ? 0 : stored.height;
    int level = 1;
    if (!readNumber(parser, QStringLiteral("level"), level, err)
        || !readNumber(parser, QStringLiteral("max-level"), settings.max_level, err)
        || !readNumber(parser, QStringLiteral("min-width"), settings.width, err)
        || !readNumber(parser, QStringLiteral("min-height"), settings.height, err))
        return 2;

    QString include = stored.includestext;
    QString exclude = stored.notincludestext;
    settings.keywords.selecttext = stored.selecttext;
    if (parser.isSet(QStringLiteral("include")) || parser.isSet(QStringLiteral("exclude"))) {
        settings.keywords.selecttext = true;
        if (parser.isSet(QStringLiteral("include")))
            include = parser.value(QStringLiteral("include"));
        if (parser.isSet(QStringLiteral("exclude")))
            exclude = parser.value(QStringLiteral("exclude"));
    }
    if (settings.keywords.selecttext) {
        SplitKeywords(include.toUtf8(), settings.keywords.includelist);
        SplitKeywords(exclude.toUtf8(), settings.keywords.excludelist);
    }

    const QString path = parser.positionalArguments().constFirst();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(err, "lumora scan: cannot read %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return 1;
    }
    const QByteArray page = file.readAll();

    TagScanner scanner;
    QString title;
    const bool titleWanted = true;
    PageScanHook hook(scanner, settings, PageTitleRef{title, titleWanted});
    QList<QByteArray> found;
    hook.scan(page, pageUrl, level, found);

    writeLine(out, title.toUtf8());
    for (const QByteArray &record : found)
        writeLine(out, record);
    std::fflush(out);
    return 0;
}
