/*
 * Tests how SettingsStore reads and writes SearchParameters and SystemSettings under one registry
 * key. Each Fixture supplies a sandboxed registry file, an in-memory secret store and a
 * PasswordVault. The tests pin the exact text of every default written on a first start, and the
 * rule each stored text is read by along with what is written back. They cover the defaults that
 * differ between a new file and one already holding root_directory, and the login record's
 * passwords moving into the secret store. They also check a full round trip of every member and
 * two stores sharing one file.
 */
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "settings/complementencoding.h"
#include "settings/passwordvault.h"
#include "settings/settingsrecords.h"
#include "settings/settingsstore.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

#include <gtest/gtest.h>

namespace {
// Every value these tests put or read lives under this one key.
const QString kKey = SettingsStore::kSettingsKey;
// Every loadSearchParameters call receives this path. On a new file the folder read is
// defaultPictures() instead, so this path only shows up when a file stores it.
const QString kPictures = QStringLiteral("/home/u/.local/share/Brackwell/Lumora/srl/Pictures");

// Members are built in declaration order, which this order relies on. The registry needs the
// sandbox path, the vault needs the secrets and prompts, and the store needs the registry and the
// vault.
struct Fixture
{
    Sandbox sandbox;
    Registry registry{sandbox.path() + QStringLiteral("/registry.conf")};
    MemorySecretStore secrets;
    ScriptedPrompts prompts;
    PasswordVault vault{secrets, prompts};
    SettingsStore store{registry, vault};

    // This is the folder a new file's root_directory receives: the sandbox's pictures home with
    // one subfolder appended.
    QString defaultPictures() const { return sandbox.picturesHome() + QStringLiteral("/Lumora"); }
    // Reads through the same Registry object the store writes through, so it sees the store's
    // writes without rereading the file.
    QByteArray stored(const char *name) const { return registry.value(kKey, QString::fromLatin1(name)); }
    void put(const char *name, const QByteArray &text) { registry.setValue(kKey, QString::fromLatin1(name), text); }
};
} // namespace

TEST(SettingsStore, firstStartWritesEveryDefaultTextExactly)
{
    Fixture f;
    SearchParameters p;
    SystemSettings s;
    f.store.loadSearchParameters(p, kPictures);
    f.store.loadSystemSettings(s);

    // Each pair gives a value name and the exact bytes a first start writes for it. Flags are
    // written as "1" or "0" and numbers in decimal.
    const std::pair<const char *, QByteArray> expected[] = {
        {"root_directory", f.defaultPictures().toUtf8()},
        {"save_mode", "1"},
        {"max_level", "2"},
        {"thread_num", "6"},
        {"size", "0"},
        {"size1", "51200"},
        {"width", "0"},
        {"height", "0"},
        {"url_number", "30"},
        {"timeout", "60"},
        {"gif", "1"},
        {"jpg", "1"},
        {"webp", "1"},
        {"avif", "1"},
        {"more", complementEncode("0|||0|||||0|0|")},
        {"urllink", "0"},
        {"selecttext", "0"},
        {"extendedlevel", "1"},
        {"thumbsize", "300"},
        {"ispicfirst", "1"},
        {"hostslots", "0"},
        {"hostdelay", "0"},
        {"robots", "1"},
        {"scripts", "0"},
        {"ismultithreaddb", "1"},
        {"skipduplicates", "1"},
        {"subdirectory", ""},
        {"urlhisnum", "10"},
        {"searchhisnum", "18"},
        {"sitehisnum", "6"},
        {"clearallafterexit", "0"},
        {"isdeletethumb", "1"},
        {"isdeletepic", "1"},
        {"isshowoption", "0"},
        {"ttop", "0"},
        {"tleft", "0"},
        {"theight", "0"},
        {"twidth", "0"},
        {"ltop", "0"},
        {"lleft", "0"},
        {"lheight", "0"},
        {"lwidth", "0"},
        {"ptop", "0"},
        {"pleft", "0"},
        {"pheight", "0"},
        {"pwidth", "0"},
        {"bwindow", "1"},
        {"tw", "100"},
        {"th", "100"},
        {"a1", "1"},
        {"a2", "1"},
        {"a3", "30"},
        {"agent", "Lumora-Snaprill"},
    };
    for (const auto &[name, text] : expected)
        EXPECT_EQ(f.stored(name), text) << name;
    // These names are never written on a first start. subdirectory, by contrast, is written even
    // though its text is empty, and hasValue is what tells the two apart.
    for (const char *absent : {"includestext", "notincludestext", "wplace", "wmax", "bplace"})
        EXPECT_FALSE(f.registry.hasValue(kKey, QString::fromLatin1(absent))) << absent;
    EXPECT_TRUE(f.registry.hasValue(kKey, QStringLiteral("subdirectory")));
    EXPECT_EQ(p.subdirectory, QString());
    EXPECT_EQ(p.picturesFolder, f.defaultPictures());
    EXPECT_EQ(s.agent, QStringLiteral("Lumora-Snaprill"));
}

TEST(SettingsStore, anOlderFilesJavascriptFlagTurnsNoRenderingOn)
{
    // Older programs wrote a2=1 and never acted on it: rendering pages is a
    // key of its own, off until asked for, and a2 is kept as it was.
    Fixture f;
    // Only a2 is stored, as an older program left it. The store must not derive scripts from it.
    f.put("a2", "1");
    SearchParameters p;
    SystemSettings s;
    f.store.loadSearchParameters(p, kPictures);
    f.store.loadSystemSettings(s);
    EXPECT_FALSE(p.scripts);
    EXPECT_TRUE(s.javascriptEnabled);
    EXPECT_EQ(f.stored("a2"), "1");

    // scripts is saved under a value of its own, so it survives a reload without a2 being touched.
    p.scripts = true;
    f.store.saveSearchParameters(p);
    SearchParameters again;
    f.store.loadSearchParameters(again, kPictures);
    EXPECT_TRUE(again.scripts);
}

TEST(SettingsStore, aSecondStartRewritesNothing)
{
    Fixture f;
    SearchParameters p;
    SystemSettings s;
    f.store.loadSearchParameters(p, kPictures);
    f.store.loadSystemSettings(s);
    const QString path = f.registry.filePath();
    const QByteArray before = f.sandbox.readFile(QStringLiteral("registry.conf"));
    // The modification time is checked as well, because a rewrite with identical bytes would pass
    // the content check alone.
    const QDateTime written = QFileInfo(path).lastModified();

    // A second Registry and store over the same file act as the next start. Sharing f.vault keeps
    // the secret store as it was.
    Registry again(path);
    SettingsStore secondStore(again, f.vault);
    secondStore.loadSearchParameters(p, kPictures);
    secondStore.loadSystemSettings(s);
    EXPECT_EQ(f.sandbox.readFile(QStringLiteral("registry.conf")), before);
    EXPECT_EQ(QFileInfo(path).lastModified(), written);
}

TEST(SettingsStore, changedDefaultsAreANewFilesWhileAnOlderFileKeepsWhatItDid)
{
    // A new file keeps pages on the start site, obeys robots.txt and waits
    // a minute of silence. A file written before (it holds root_directory)
    // keeps the values it holds, and one that lacks them gets what its
    // program did without them.
    struct Case
    {
        const char *what;
        std::vector<std::pair<const char *, QByteArray>> stored;
        bool allSites;
        bool robots;
        int timeout;
    };
    // Each case lists the values put before loading and the allSites, robots and timeout expected
    // on reading; urllink is the stored name of allSites. The last row holds only root_directory
    // and reads true, off and 300, the same as the row holding the old defaults.
    const Case cases[] = {
        {"new file", {}, false, true, 60},
        {"older file holding the old defaults",
         {{"root_directory", "/p"}, {"urllink", "1"}, {"robots", "0"}, {"timeout", "300"}},
         true,
         false,
         300},
        {"older file holding other values",
         {{"root_directory", "/p"}, {"urllink", "0"}, {"robots", "1"}, {"timeout", "20"}},
         false,
         true,
         20},
        {"older file lacking them", {{"root_directory", "/p"}}, true, false, 300},
    };
    for (const Case &c : cases) {
        // A fresh Fixture per case keeps one case's writes out of the next.
        Fixture f;
        for (const auto &[name, text] : c.stored)
            f.put(name, text);
        SearchParameters p;
        f.store.loadSearchParameters(p, kPictures);
        EXPECT_EQ(p.allSites, c.allSites) << c.what;
        EXPECT_EQ(p.robots, c.robots) << c.what;
        EXPECT_EQ(p.timeout, c.timeout) << c.what;
        // Written back as read: the next start reads the same.
        EXPECT_EQ(f.stored("urllink"), c.allSites ? "1" : "0") << c.what;
        EXPECT_EQ(f.stored("robots"), c.robots ? "1" : "0") << c.what;
        EXPECT_EQ(f.stored("timeout"), QByteArray::number(c.timeout)) << c.what;
    }
}

// One row per stored text and what the record reads from it; an empty
// stored text stands for a missing value.
struct ReadCase
{
    const char *name;
    QByteArray stored;
    int expected; // numbers and flags (1/0)
    QByteArray writtenBack; // what the value holds afterwards
};

TEST(SettingsStore, readRules)
{
    // Traced thread_num rows: a missing value reads 6 and writes 6 back, and "12" reads 8 while
    // "12" stays in the file. "1", "-3", "0" and "abc" all read 2. The value read is therefore
    // kept within 2..8 while the stored text is left uncorrected.
    const ReadCase cases[] = {
        {"save_mode", "2", 1, "2"}, // flag "0": anything but "0" is on
        {"save_mode", "0", 0, "0"},
        {"gif", "2", 0, "2"}, // flag "1": only "1" is on
        {"ismultithreaddb", "1", 1, "1"},
        {"ismultithreaddb", "0", 0, "0"},
        {"thread_num", "0", 2, "0"},
        {"thread_num", "abc", 2, "abc"},
        {"thread_num", "", 6, "6"},
        {"thread_num", "12", 8, "12"},
        {"thread_num", "5", 5, "5"},
        {"thread_num", "1", 2, "1"}, // a search needs two slots at least
        {"thread_num", "-3", 2, "-3"},
        {"max_level", "x7", 0, "x7"}, // not a number reads as 0, no message
        {"size1", "-3", -3, "-3"},
        {"ttop", "0", 0, "0"},
        {"ltop", "-5", -5, "-5"},
        {"pwidth", "", 0, "0"},
        {"a3", "", 30, "30"},
        {"urllink", "0", 0, "0"},
        {"ispicfirst", "yes", 1, "yes"},
    };
    for (const ReadCase &c : cases) {
        Fixture f;
        // Because the row is skipped rather than put, the pwidth and a3 rows show that a missing
        // value is written back as its default text.
        if (!c.stored.isEmpty())
            f.put(c.name, c.stored);
        SearchParameters p;
        SystemSettings s;
        f.store.loadSearchParameters(p, kPictures);
        f.store.loadSystemSettings(s);
        // Maps each value name to the member it loads into, so one table of rows can check members
        // of both records. read.at throws if a row names a value missing from this map.
        const std::map<std::string, int> read = {
            {"save_mode", p.timeStampedNames},
            {"gif", p.gif},
            {"ismultithreaddb", p.multiThreadDatabase},
            {"thread_num", p.slotCount},
            {"max_level", p.maxLevel},
            {"size1", p.maxPictureSize},
            {"ttop", s.historyWindowTop},
            {"ltop", s.listWindowTop},
            {"pwidth", s.viewerWindowWidth},
            {"a3", s.picturesPerPage},
            {"urllink", p.allSites},
            {"ispicfirst", p.picturesFirst},
        };
        EXPECT_EQ(read.at(c.name), c.expected) << c.name << " stored '" << c.stored.toStdString() << "'";
        EXPECT_EQ(f.stored(c.name), c.writtenBack) << c.name;
    }
}

// A new settings file sends the pictures to the desktop's Pictures folder;
// a folder the file names already is kept (settings files from before hold
// the workspace's folder), and one that is no absolute path is not used.
TEST(SettingsStore, aNewFileGetsTheDesktopsPicturesFolderAndAnOlderKeepsItsValues)
{
    struct Case
    {
        QByteArray stored;
        bool desktopDefault;
        QByteArray storedAfter; // empty: the default
    };
    // Nothing stored gives the default folder and writes its path, and an absolute path is kept as
    // it is. "relative/folder" is not used for the record, which gets the default folder instead,
    // yet the stored text is left in place.
    const Case cases[] = {
        {"", true, ""},
        {kPictures.toUtf8(), false, kPictures.toUtf8()},
        {"/somewhere/else", false, "/somewhere/else"},
        {"relative/folder", true, "relative/folder"},
    };
    for (const Case &c : cases) {
        Fixture f;
        if (!c.stored.isEmpty())
            f.put("root_directory", c.stored);
        SearchParameters p;
        f.store.loadSearchParameters(p, kPictures);
        EXPECT_EQ(p.picturesFolder, c.desktopDefault ? f.defaultPictures() : QString::fromUtf8(c.stored))
            << c.stored.constData();
        // An empty storedAfter stands for the default folder's text.
        EXPECT_EQ(f.stored("root_directory"), c.storedAfter.isEmpty() ? f.defaultPictures().toUtf8() : c.storedAfter);
    }

    // The new defaults are for new settings files: one written with the
    // older ones keeps its size limit too.
    Fixture older;
    older.put("size1", "300");
    // Holding root_directory marks the file as written before, and that is what keeps size1 at 300
    // rather than a new file's 51200.
    older.put("root_directory", kPictures.toUtf8());
    SearchParameters p;
    older.store.loadSearchParameters(p, kPictures);
    EXPECT_EQ(p.maxPictureSize, 300);
    EXPECT_EQ(older.stored("size1"), "300");
    EXPECT_EQ(p.picturesFolder, kPictures);
    // Its searches shared "mypic" without the file naming it, and still do;
    // a subfolder it names is kept, and an empty one stored on purpose
    // (one named after each search) stays empty, also in an older file.
    EXPECT_EQ(p.subdirectory, QStringLiteral("mypic"));
    EXPECT_EQ(older.stored("subdirectory"), "mypic");
    // The empty QByteArray is put as a real value, unlike the empty rows above. subdirectory
    // therefore exists but is empty, and it must not fall back to mypic.
    for (const QByteArray &stored : {QByteArray("cats"), QByteArray()}) {
        Fixture named;
        named.put("root_directory", kPictures.toUtf8());
        named.put("subdirectory", stored);
        SearchParameters q;
        named.store.loadSearchParameters(q, kPictures);
        EXPECT_EQ(q.subdirectory, QString::fromUtf8(stored));
        // Rereading from disk lets hasValue prove that the empty value reached the file, not only
        // the in-memory registry.
        Registry reread(named.registry.filePath());
        EXPECT_TRUE(reread.hasValue(kKey, QStringLiteral("subdirectory")));
        EXPECT_EQ(reread.value(kKey, QStringLiteral("subdirectory")), stored);
    }
}

TEST(SettingsStore, loginRecordRoundTripsAndPasswordsMoveToTheKeyring)
{
    Fixture f;
    // The reads below give the field order. It is the login flag, user and password, then the
    // proxy flag, address, port, user and password, then a reserved number and a reserved flag,
    // each field closed by a bar.
    f.put("more", complementEncode("1|alice|s3cret|0|proxy.local|8080|bob|pw2|7|1|"));
    SearchParameters p;
    f.store.loadSearchParameters(p, kPictures);
    EXPECT_TRUE(p.loginEnabled);
    EXPECT_EQ(p.loginUser, QStringLiteral("alice"));
    EXPECT_EQ(p.loginPassword, QStringLiteral("s3cret"));
    EXPECT_FALSE(p.proxyEnabled);
    EXPECT_EQ(p.proxyAddress, QStringLiteral("proxy.local"));
    EXPECT_EQ(p.proxyPort, QStringLiteral("8080"));
    EXPECT_EQ(p.proxyUser, QStringLiteral("bob"));
    EXPECT_EQ(p.proxyPassword, QStringLiteral("pw2"));
    EXPECT_EQ(p.reservedNumber, 7);
    EXPECT_TRUE(p.reservedFlag);

    // The old record's passwords now live in the keyring, and the stored
    // record keeps its ten fields with the two password fields empty.
    const QByteArray blanked = "1|alice||0|proxy.local|8080|bob||7|1|";
    // Applying complementEncode to the stored text gives the plain record back, so the test uses
    // it to read the record. Loading alone has already blanked both password fields.
    EXPECT_EQ(complementEncode(f.stored("more")), blanked);
    f.store.saveSearchParameters(p);
    EXPECT_EQ(complementEncode(f.stored("more")), blanked);

    SearchParameters reread;
    f.store.loadSearchParameters(reread, kPictures);
    // These passwords can only come from the secret store, because the record no longer holds
    // them.
    EXPECT_EQ(reread.loginPassword, QStringLiteral("s3cret"));
    EXPECT_EQ(reread.proxyPassword, QStringLiteral("pw2"));
    EXPECT_TRUE(f.prompts.warnings.isEmpty());
}

TEST(SettingsStore, aDamagedLoginRecordYieldsWhatItsBarsDelimit)
{
    Fixture f;
    // The record is cut short after its second field, so the fields past it are missing. The proxy
    // flag still reads as on, while the reserved number and flag read 0 and off.
    f.put("more", complementEncode("|bob"));
    SearchParameters p;
    f.store.loadSearchParameters(p, kPictures);
    EXPECT_TRUE(p.loginEnabled); // an empty field 1 reads as on
    EXPECT_EQ(p.loginUser, QStringLiteral("bob"));
    EXPECT_TRUE(p.proxyEnabled);
    EXPECT_EQ(p.reservedNumber, 0);
    EXPECT_FALSE(p.reservedFlag);
}

TEST(SettingsStore, savesWriteEveryValueAndReadBackTheSame)
{
    Fixture f;
    SearchParameters p;
    SystemSettings s;
    f.store.loadSearchParameters(p, kPictures);
    f.store.loadSystemSettings(s);
    p.includedText = QStringLiteral("red car");
    p.subdirectory = QStringLiteral("cats");
    p.maxLevel = 4;
    p.timeStampedNames = false;
    s.listWindowTop = -5;
    s.agent = QStringLiteral("Agent/2");
    f.store.saveSearchParameters(p);
    f.store.saveSystemSettings(s);

    SearchParameters p2;
    SystemSettings s2;
    f.store.loadSearchParameters(p2, kPictures);
    f.store.loadSystemSettings(s2);
    EXPECT_EQ(p2.includedText, QStringLiteral("red car"));
    EXPECT_EQ(p2.subdirectory, QStringLiteral("cats"));
    EXPECT_EQ(p2.maxLevel, 4);
    EXPECT_FALSE(p2.timeStampedNames);
    // timeStampedNames is stored under save_mode and is written as "0" when off.
    EXPECT_EQ(f.stored("save_mode"), "0");
    EXPECT_EQ(s2.listWindowTop, -5);
    EXPECT_EQ(s2.agent, QStringLiteral("Agent/2"));
}

// Loading and saving go through one table per record: a first start reads
// what a new record holds, and a value unlike its default in every member
// comes back as it was saved, so no member is left out either way.
TEST(SettingsStore, everyMemberRoundTripsThroughTheStore)
{
    Fixture f;
    SearchParameters p;
    SystemSettings s;
    f.store.loadSearchParameters(p, kPictures);
    f.store.loadSystemSettings(s);
    // A default-built record differs from a first-start load only in picturesFolder, which is set
    // here to the default folder.
    SearchParameters fresh;
    fresh.picturesFolder = f.defaultPictures();
    EXPECT_EQ(p, fresh);
    EXPECT_EQ(s, SystemSettings{});

    // Designated initializers may leave members out, and a member left out keeps its default. Such
    // a member would round-trip trivially, so a new member only gets checked once it is given a
    // value here.
    p = SearchParameters{.picturesFolder = kPictures,
                         .timeStampedNames = false,
                         .maxLevel = 3,
                         .slotCount = 5,
                         .minPictureSize = 11,
                         .maxPictureSize = 12,
                         .minWidth = 13,
                         .minHeight = 14,
                         .urlNumber = 15,
                         .timeout = 16,
                         .gif = false,
                         .jpg = false,
                         .webp = false,
                         .avif = false,
                         .loginEnabled = true,
                         .loginUser = QStringLiteral("alice"),
                         .loginPassword = QStringLiteral("pw1"),
                         .proxyEnabled = true,
                         .proxyAddress = QStringLiteral("proxy.local"),
                         .proxyPort = QStringLiteral("3128"),
                         .proxyUser = QStringLiteral("bob"),
                         .proxyPassword = QStringLiteral("pw2"),
                         .reservedNumber = 17,
                         .reservedFlag = true,
                         .allSites = false,
                         .filterByText = true,
                         .includedText = QStringLiteral("red"),
                         .excludedText = QStringLiteral("blue"),
                         .subdirectory = QStringLiteral("cats"),
                         .bigPictureLevels = 18,
                         .maxThumbnailSize = 19,
                         .picturesFirst = false,
                         .multiThreadDatabase = false,
                         .skipDuplicates = false,
                         .caFile = {}}; // the search's own, never in the settings file
    // windowPlace and basketPlace stay at their empty defaults. Their names, wplace and bplace,
    // are not written on a first start either.
    s = SystemSettings{.urlHistoryLength = 21,
                       .searchHistoryLength = 22,
                       .siteHistoryLength = 23,
                       .clearHistoryOnExit = true,
                       .deleteThumbnails = false,
                       .deleteIncludedPictures = false,
                       .showOptionsBeforeDownload = true,
                       .historyWindowTop = 31,
                       .historyWindowLeft = 32,
                       .historyWindowHeight = 33,
                       .historyWindowWidth = 34,
                       .listWindowTop = 35,
                       .listWindowLeft = 36,
                       .listWindowHeight = 37,
                       .listWindowWidth = 38,
                       .viewerWindowTop = 39,
                       .viewerWindowLeft = 40,
                       .viewerWindowHeight = 41,
                       .viewerWindowWidth = 42,
                       .basketVisible = false,
                       .windowPlace = {},
                       .windowMaximized = true,
                       .basketPlace = {},
                       .thumbnailWidth = 43,
                       .thumbnailHeight = 44,
                       .showThumbnails = false,
                       .javascriptEnabled = false,
                       .picturesPerPage = 45,
                       .agent = QStringLiteral("Agent/3"),
                       .caFile = {}};
    f.store.saveSearchParameters(p);
    f.store.saveSystemSettings(s);

    SearchParameters p2;
    SystemSettings s2;
    f.store.loadSearchParameters(p2, kPictures);
    f.store.loadSystemSettings(s2);
    EXPECT_EQ(p2, p);
    EXPECT_EQ(s2, s);
}

TEST(SettingsStore, companionPathIsReadOnly)
{
    Fixture f;
    EXPECT_EQ(f.store.readCompanionPath(), QString());
    // This value lives under kCompanionKey rather than kKey, and the store only ever reads it.
    f.registry.setValue(SettingsStore::kCompanionKey, QStringLiteral("run_path"), "/opt/gvt/run");
    EXPECT_EQ(f.store.readCompanionPath(), QStringLiteral("/opt/gvt/run"));
}

TEST(SettingsStore, makerHostHasADefaultThatIsWrittenBack)
{
    Fixture f;
    EXPECT_EQ(f.store.readMakerHost(), SettingsStore::kDefaultMakerHost);
    // Reading the host writes the default into the file when no host is stored.
    EXPECT_EQ(f.stored("makerhost"), SettingsStore::kDefaultMakerHost.toUtf8());
    f.put("makerhost", " downloads.example.org ");
    // Spaces around the stored text are trimmed on reading.
    EXPECT_EQ(f.store.readMakerHost(), QStringLiteral("downloads.example.org"));
}

TEST(SettingsStore, twoProgramsOnOneFileKeepWhatTheOtherSaved)
{
    Sandbox sandbox;
    struct Program
    {
        // Each program loads both records on construction, as a start does, before either of them
        // saves.
        explicit Program(const QString &path)
            : registry(path)
        {
            store.loadSearchParameters(p, kPictures);
            store.loadSystemSettings(s);
        }
        Registry registry;
        MemorySecretStore secrets;
        ScriptedPrompts prompts;
        PasswordVault vault{secrets, prompts};
        SettingsStore store{registry, vault};
        SearchParameters p;
        SystemSettings s;
    };
    const QString path = sandbox.path() + QStringLiteral("/registry.conf");
    Program window(path);
    Program terminal(path);

    terminal.p.maxLevel = 5; // a run with --save
    terminal.store.saveSearchParameters(terminal.p);
    window.s.thumbnailWidth = 120; // the window changes a system setting
    window.store.saveSystemSettings(window.s);
    // This save writes parameters loaded before the terminal's save. max_level still reading 5
    // below shows the stale 2 this store loaded did not overwrite the terminal's value.
    window.store.saveSearchParameters(window.p); // and saves parameters it did not change

    Registry reread(path);
    EXPECT_EQ(reread.value(kKey, QStringLiteral("max_level")), "5");
    EXPECT_EQ(reread.value(kKey, QStringLiteral("tw")), "120");
    EXPECT_EQ(reread.value(kKey, QStringLiteral("timeout")), "60");
    // No lock file is left behind once both programs have saved.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".lock")));
}
