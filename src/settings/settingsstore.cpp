#include "settings/settingsstore.h"

#include "platform/registry.h"
#include "settings/complementencoding.h"
#include "settings/defaultpicturesfolder.h"
#include "settings/loginrecord.h"
#include "settings/passwordvault.h"
#include "settings/readrules.h"
#include "settings/settingsrecords.h"

#include <QDir>

#include <algorithm>
#include <variant>

using namespace ReadRules;

namespace {
constexpr int kMinSlots = 2;
constexpr int kMaxSlots = 8;

// How a stored text becomes its member; saving writes the member back in the
// form the rule reads (numbers in decimal, flags as "1" or "0").
enum class Read
{
    Number,
    SlotCount, // a number; 0 gives the fewest slots, above the most gives the most
    FlagOne, // only "1" is on
    FlagZero, // only "0" is off
    Text, // UTF-8
    PicturesFolder, // an absolute folder; a new settings file gets the desktop's pictures folder
    Subfolder, // UTF-8, empty included; missing, a new settings file gets defaultText, an older one "mypic"
    LoginRecord, // the complement-encoded login and proxy record, passwords in the keyring
};

// What a missing (or empty) stored value does.
enum class Missing
{
    WriteDefault, // takes the default, which is written back at once
    UseDefault, // takes the default and leaves the value missing
};

// One stored value of a settings record. The rows stand in the order the
// values are loaded and saved, which is the order a new settings file lists
// them in.
template <typename Record>
struct Setting
{
    const char *key;
    std::variant<std::monostate, int Record::*, bool Record::*, QString Record::*> member;
    const char *defaultText; // null where the default is not a fixed text
    Read read;
    Missing missing = Missing::WriteDefault;
    // What a settings file from before the default changed takes when it
    // lacks the value: what its program did without it. Null: defaultText.
    const char *olderFileDefault = nullptr;
};

using P = SearchParameters;
using S = SystemSettings;
constexpr Missing kUseDefault = Missing::UseDefault;

constexpr Setting<P> kSearchParameterSettings[] = {
    {"root_directory", &P::picturesFolder, nullptr, Read::PicturesFolder},
    {"save_mode", &P::timeStampedNames, "1", Read::FlagZero},
    {"max_level", &P::maxLevel, "2", Read::Number},
    {"thread_num", &P::slotCount, "6", Read::SlotCount},
    {"size", &P::minPictureSize, "0", Read::Number},
    {"size1", &P::maxPictureSize, "51200", Read::Number},
    {"width", &P::minWidth, "0", Read::Number},
    {"height", &P::minHeight, "0", Read::Number},
    {"url_number", &P::urlNumber, "30", Read::Number},
    // A server silent for a minute rarely answers after all, and a dead
    // one then costs three tries of a minute instead of five; the rate a
    // body must keep is measured over the same span.
    {"timeout", &P::timeout, "60", Read::Number, Missing::WriteDefault, "300"},
    {"gif", &P::gif, "1", Read::FlagOne},
    {"jpg", &P::jpg, "1", Read::FlagOne},
    {"webp", &P::webp, "1", Read::FlagOne},
    {"avif", &P::avif, "1", Read::FlagOne},
    {"more", std::monostate{}, nullptr, Read::LoginRecord},
    // Pages of the start site only ("Within The Web"): a crawl that leaves
    // it follows other sites' links without end. Pictures of any host are
    // taken either way.
    {"urllink", &P::allSites, "0", Read::FlagOne, Missing::WriteDefault, "1"},
    {"selecttext", &P::filterByText, "0", Read::FlagOne},
    {"includestext", &P::includedText, "", Read::Text, kUseDefault},
    {"notincludestext", &P::excludedText, "", Read::Text, kUseDefault},
    {"subdirectory", &P::subdirectory, "", Read::Subfolder},
    {"extendedlevel", &P::bigPictureLevels, "1", Read::Number},
    {"thumbsize", &P::maxThumbnailSize, "300", Read::Number},
    {"ispicfirst", &P::picturesFirst, "1", Read::FlagZero},
    {"hostslots", &P::hostSlots, "0", Read::Number},
    {"hostdelay", &P::hostDelay, "0", Read::Number},
    // A site's robots.txt is obeyed unless the user says otherwise.
    {"robots", &P::robots, "1", Read::FlagOne, Missing::WriteDefault, "0"},
    {"scripts", &P::scripts, "0", Read::FlagOne},
    {"ismultithreaddb", &P::multiThreadDatabase, "1", Read::FlagOne},
    {"skipduplicates", &P::skipDuplicates, "1", Read::FlagZero},
};

constexpr Setting<S> kSystemSettings[] = {
    {"urlhisnum", &S::urlHistoryLength, "10", Read::Number},
    {"searchhisnum", &S::searchHistoryLength, "18", Read::Number},
    {"sitehisnum", &S::siteHistoryLength, "6", Read::Number},
    {"clearallafterexit", &S::clearHistoryOnExit, "0", Read::FlagOne},
    {"isdeletethumb", &S::deleteThumbnails, "1", Read::FlagOne},
    {"isdeletepic", &S::deleteIncludedPictures, "1", Read::FlagOne},
    {"isshowoption", &S::showOptionsBeforeDownload, "0", Read::FlagOne},
    {"ttop", &S::historyWindowTop, "0", Read::Number},
    {"tleft", &S::historyWindowLeft, "0", Read::Number},
    {"theight", &S::historyWindowHeight, "0", Read::Number},
    {"twidth", &S::historyWindowWidth, "0", Read::Number},
    {"ltop", &S::listWindowTop, "0", Read::Number},
    {"lleft", &S::listWindowLeft, "0", Read::Number},
    {"lheight", &S::listWindowHeight, "0", Read::Number},
    {"lwidth", &S::listWindowWidth, "0", Read::Number},
    {"ptop", &S::viewerWindowTop, "0", Read::Number},
    {"pleft", &S::viewerWindowLeft, "0", Read::Number},
    {"pheight", &S::viewerWindowHeight, "0", Read::Number},
    {"pwidth", &S::viewerWindowWidth, "0", Read::Number},
    {"bwindow", &S::basketVisible, "1", Read::FlagOne},
    {"tw", &S::thumbnailWidth, "100", Read::Number},
    {"th", &S::thumbnailHeight, "100", Read::Number},
    {"a1", &S::showThumbnails, "1", Read::FlagOne},
    {"a2", &S::javascriptEnabled, "1", Read::FlagOne},
    {"a3", &S::picturesPerPage, "30", Read::Number},
    {"agent", &S::agent, "Lumora-Snaprill", Read::Text},
    {"cafile", &S::caFile, "", Read::Text},
    {"wplace", &S::windowPlace, "", Read::Text, kUseDefault},
    {"wmax", &S::windowMaximized, "1", Read::FlagZero, kUseDefault},
    {"bplace", &S::basketPlace, "", Read::Text, kUseDefault},
};

// Every rule meets a member of the type it reads into, and every fixed
// default is there.
template <typename Record, std::size_t N>
constexpr bool rowsAgree(const Setting<Record> (&rows)[N])
{
    for (const Setting<Record> &row : rows) {
        bool fits = false;
        switch (row.read) {
        case Read::Number:
        case Read::SlotCount:
            fits = std::holds_alternative<int Record::*>(row.member) && row.defaultText;
            break;
        case Read::FlagOne:
        case Read::FlagZero:
            fits = std::holds_alternative<bool Record::*>(row.member) && row.defaultText;
            break;
        case Read::Text:
        case Read::Subfolder:
            fits = std::holds_alternative<QString Record::*>(row.member) && row.defaultText;
            break;
        case Read::PicturesFolder:
            fits = std::holds_alternative<QString Record::*>(row.member);
            break;
        case Read::LoginRecord:
            fits = std::holds_alternative<std::monostate>(row.member);
            break;
        }
        if (!fits)
            return false;
    }
    return true;
}
static_assert(rowsAgree(kSearchParameterSettings));
static_assert(rowsAgree(kSystemSettings));

template <typename... F>
struct Overloaded : F...
{
    using F::operator()...;
};
// Spelt out for the compilers (and clang-tidy's) that do not yet deduce an
// aggregate's arguments.
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

template <typename Record>
void readInto(Record &record, const Setting<Record> &row, const QByteArray &text)
{
    std::visit(
        Overloaded{
            [](std::monostate) {},
            [&](int Record::*member) {
                int n = number(text);
                // 0 (also text that is no number) and anything else
                // below the least number of slots a search runs with.
                if (row.read == Read::SlotCount)
                    n = std::clamp(n, kMinSlots, kMaxSlots);
                record.*member = n;
            },
            [&](bool Record::*member) { record.*member = row.read == Read::FlagZero ? flagZero(text) : flagOne(text); },
            [&](QString Record::*member) { record.*member = QString::fromUtf8(text); },
        },
        row.member);
}

template <typename Record>
QByteArray textOf(const Record &record, const Setting<Record> &row)
{
    return std::visit(Overloaded{
                          [](std::monostate) { return QByteArray(); },
                          [&](int Record::*member) { return numberText(record.*member); },
                          [&](bool Record::*member) { return flagText(record.*member); },
                          [&](QString Record::*member) { return (record.*member).toUtf8(); },
                      },
                      row.member);
}

QString keyOf(const char *key)
{
    return QString::fromLatin1(key);
}
} // namespace

SettingsStore::SettingsStore(Registry &registry, PasswordVault &passwords)
    : m_registry(registry)
    , m_passwords(passwords)
{ }

QByteArray SettingsStore::readOrDefault(const QString &name, const QByteArray &defaultText, bool writeBack)
{
    QByteArray text = m_registry.value(kSettingsKey, name);
    if (text.isEmpty()) {
        text = defaultText;
        if (writeBack)
            write(name, text);
    }
    return text;
}

void SettingsStore::write(const QString &name, const QByteArray &text)
{
    m_registry.setValue(kSettingsKey, name, text);
}

void SettingsStore::loadLoginRecord(SearchParameters &p, const QString &name)
{
    const QByteArray more = readOrDefault(name, complementEncode(defaultLoginRecord()), true);
    readLoginRecord(complementEncode(more), p);
    m_filePasswords = passwordsOfLoginRecord(complementEncode(more));
    const bool heldPasswords = !p.loginPassword.isEmpty() || !p.proxyPassword.isEmpty();
    m_passwords.fill(p);
    // An older settings file kept the passwords here; move them to the keyring
    // and blank them, but only once the keyring really has them.
    if (heldPasswords && m_passwords.store(p)) {
        m_filePasswords = {};
        write(name, complementEncode(buildLoginRecord(p)));
    }
}

void SettingsStore::loadSearchParameters(SearchParameters &p, const QString &picturesFolder)
{
    Registry::Batch batch(m_registry);
    // Every settings file written so far holds root_directory: it is written
    // back on the first load.
    const bool olderFile = m_registry.hasValue(kSettingsKey, QStringLiteral("root_directory"));
    m_registry.createKey(kSettingsKey);
    for (const Setting<P> &row : kSearchParameterSettings) {
        const QString name = keyOf(row.key);
        switch (row.read) {
        case Read::PicturesFolder: {
            // Settings files written before the folder could be chosen hold
            // the workspace's folder here, and keep it.
            const QString stored =
                QString::fromUtf8(readOrDefault(name, defaultPicturesFolder(picturesFolder).toUtf8(), true));
            p.picturesFolder = QDir::isAbsolutePath(stored) ? stored : defaultPicturesFolder(picturesFolder);
            break;
        }
        case Read::LoginRecord:
            loadLoginRecord(p, name);
            break;
        case Read::Subfolder:
            // Empty is a value of its own here ("named after the search"),
            // so only a missing value takes a default. Settings files from
            // before saved every search into "mypic" without storing it, and
            // go on doing so.
            if (!m_registry.hasValue(kSettingsKey, name))
                write(name, olderFile ? QByteArrayLiteral("mypic") : QByteArray(row.defaultText));
            readInto(p, row, m_registry.value(kSettingsKey, name));
            break;
        default: {
            const char *fallback = olderFile && row.olderFileDefault ? row.olderFileDefault : row.defaultText;
            readInto(p, row, readOrDefault(name, fallback, row.missing == Missing::WriteDefault));
            break;
        }
        }
    }
}

void SettingsStore::loadSystemSettings(SystemSettings &s)
{
    Registry::Batch batch(m_registry);
    m_registry.createKey(kSettingsKey);
    for (const Setting<S> &row : kSystemSettings)
        readInto(s, row, readOrDefault(keyOf(row.key), row.defaultText, row.missing == Missing::WriteDefault));
}

void SettingsStore::saveSearchParameters(const SearchParameters &p)
{
    Registry::Batch batch(m_registry);
    saveSearchParametersKeepingLogin(p);
    saveLogin(p);
}

void SettingsStore::saveSearchParametersKeepingLogin(const SearchParameters &p)
{
    Registry::Batch batch(m_registry);
    for (const Setting<P> &row : kSearchParameterSettings) {
        if (row.read != Read::LoginRecord)
            write(keyOf(row.key), textOf(p, row));
    }
}

void SettingsStore::saveLogin(const SearchParameters &p)
{
    // Without a keyring the passwords the file holds stay there as they are:
    // blanking them would lose them for good.
    if (m_passwords.store(p))
        m_filePasswords = {};
    for (const Setting<P> &row : kSearchParameterSettings) {
        if (row.read == Read::LoginRecord)
            write(keyOf(row.key), complementEncode(buildLoginRecord(p, m_filePasswords)));
    }
}

void SettingsStore::keepSearchPasswords(const SearchParameters &p, const QString &loginHost)
{
    m_passwords.keepOfRun(p, loginHost);
}

void SettingsStore::recallSearchPasswords(SearchParameters &p, const QString &loginHost)
{
    m_passwords.recallForRun(p, loginHost);
}

void SettingsStore::saveMaxLevel(int maxLevel)
{
    write(QStringLiteral("max_level"), numberText(maxLevel));
}

void SettingsStore::saveSystemSettings(const SystemSettings &s)
{
    Registry::Batch batch(m_registry);
    for (const Setting<S> &row : kSystemSettings)
        write(keyOf(row.key), textOf(s, row));
}

QString SettingsStore::readCompanionPath()
{
    m_registry.createKey(kCompanionKey);
    return QString::fromUtf8(m_registry.value(kCompanionKey, QStringLiteral("run_path")));
}

QString SettingsStore::readMakerHost()
{
    return QString::fromUtf8(readOrDefault(QStringLiteral("makerhost"), kDefaultMakerHost.toUtf8(), true)).trimmed();
}
