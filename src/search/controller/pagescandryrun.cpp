/*
 * Runs the page scan a search applies to a page, on the given page text alone, with settings read
 * from a scratch copy of the stored settings file. storedParameters copies that file into a
 * temporary folder and reads it through an in-memory secret store marked unavailable and prompts
 * that answer nothing. Any exception during that read falls back to defaults. scan lays the
 * request's optional values over those settings, builds the keyword lists, and hands the page and
 * its address to a PageScanHook, which fills in the result's title and found link records.
 */
#include "search/controller/pagescandryrun.h"
#include "search/searchlog.h"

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

#include <QFile>
#include <QTemporaryDir>

namespace {
// Nothing to ask on a dry run.
class SilentPrompts : public UserPrompts
{
public:
    void warn(const QString &) override { }
    // Every question asked while the settings are read is answered no.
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
    const QString stored = configFolder() + QStringLiteral("/Brackwell/Lumora/registry.conf");
    const QString copy = scratch.filePath(QStringLiteral("registry.conf"));
    // With no stored file, nothing is copied and the read goes to the empty copy's path.
    if (QFile::exists(stored) && !QFile::copy(stored, copy))
        return parameters;
    try {
        Registry registry(copy);
        MemorySecretStore secrets;
        secrets.available = false;
        SilentPrompts prompts;
        PasswordVault vault(secrets, prompts);
        SettingsStore store(registry, vault);
        store.loadSearchParameters(parameters, QString());
    } catch (const std::exception &error) {
        qCWarning(lcSearch) << "the settings could not be read; the scan uses the defaults:" << error.what();
        // Fresh defaults, not the partly read parameters.
        return SearchParameters();
    }
    return parameters;
}
} // namespace

bool PageScanDryRun::isPageAddress(const QByteArray &pageUrl)
{
    return WebAddressBase(pageUrl).isValid();
}

PageScanResult PageScanDryRun::scan(const PageScanRequest &request)
{
    const SearchParameters stored = storedParameters();
    PageScanSettings settings;
    settings.thumbnails = request.thumbnails;
    settings.maxLevel = request.maxLevel.value_or(stored.maxLevel);
    // A thumbnails search runs without a minimum picture size.
    settings.width = request.minWidth.value_or(settings.thumbnails ? 0 : stored.minWidth);
    settings.height = request.minHeight.value_or(settings.thumbnails ? 0 : stored.minHeight);

    QString include = stored.includedText;
    QString exclude = stored.excludedText;
    settings.keywords.filterByText = stored.filterByText;
    // A request with only include "cat" switches filtering on and keeps the stored exclude text.
    if (request.include || request.exclude) {
        settings.keywords.filterByText = true;
        include = request.include.value_or(include);
        exclude = request.exclude.value_or(exclude);
    }
    // With filtering off, both lists stay empty.
    if (settings.keywords.filterByText) {
        splitKeywords(include.toUtf8(), settings.keywords.includelist);
        splitKeywords(exclude.toUtf8(), settings.keywords.excludelist);
    }

    TagScanner scanner;
    PageScanResult result;
    const bool titleWanted = true;
    PageScanHook hook(scanner, settings, PageTitleRef{result.title, titleWanted});
    hook.scan(request.page, request.pageUrl, request.level, result.found);
    return result;
}
