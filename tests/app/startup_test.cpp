/*
 * Tests the controller's startUp. A first start makes the workspace folders parent first, reports
 * each one through the callback and shows an idle status, while a second start makes nothing and
 * leaves registry.conf untouched. A folder blocked by a file stops start-up with a WorkspaceError
 * naming its full path, before any later folder is made. The URL history loads with the capacity
 * stored in the registry, and a damaged his.dat is rebuilt from each store's parameter record with
 * one warning.
 */
#include "search/controller/controller.h"
#include "history/searchhistory.h"
#include "net/slotstate.h"
#include "settings/settingsrecords.h"
#include "store/parameterrecord.h"
#include "store/searchstore.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"
#include "support/testprogram.h"
#include "settings/settingsstore.h"
#include "history/urlhistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
// The tests start each program up themselves.
const TestProgram::Options kNotStarted{.webNames = false, .sharedSubfolder = {}, .startUp = false};
} // namespace

TEST(StartUp, firstStartCreatesTheWorkspaceInOrderAndASecondCreatesNothing)
{
    Sandbox sandbox;
    const QString base = sandbox.dataHome();
    QStringList created;
    {
        TestProgram program(sandbox, kNotStarted);
        QSignalSpy status(&program.controller, &Controller::statusChanged);
        // The callback receives each folder as it is made, in order; mysearch and sites are
        // reported with a trailing slash and the others without.
        program.controller.startUp(base, [&](const QString &folder) { created << folder; });
        const QString w = base + QStringLiteral("/Brackwell/Lumora/srl");
        EXPECT_EQ(created,
                  (QStringList{base + "/Brackwell", base + "/Brackwell/Lumora", w, w + "/mysearch/", w + "/sites/",
                               w + "/Favorites", w + "/Pictures"}));
        EXPECT_EQ(program.controller.workspaceFolder(), w);
        // A new settings file sends the pictures to the desktop's Pictures folder.
        EXPECT_EQ(program.controller.searchParameters().picturesFolder, sandbox.picturesHome() + "/Lumora");
        // Nothing has run yet: no finish to tell, no mark beside it.
        EXPECT_EQ(program.controller.statusText(), QStringLiteral("Ready"));
        EXPECT_EQ(program.controller.statusIcon(), StatusNone);
        // Start-up is expected to emit exactly one status change.
        EXPECT_EQ(status.count(), 1);
        EXPECT_EQ(program.controller.idleCaption(), QStringLiteral("Lumora"));
        EXPECT_EQ(program.controller.countersText(), QStringLiteral("0:0->0:0"));
        EXPECT_TRUE(QFile::exists(w + "/sites/sitehistory.txt"));
    }

    const QString registryFile = sandbox.configHome() + QStringLiteral("/registry.conf");
    // Both the time and the content of registry.conf are kept, to show that the second start
    // writes nothing to it.
    const QDateTime written = QFileInfo(registryFile).lastModified();
    const QByteArray registryText = sandbox.readFile(QStringLiteral("config/registry.conf"));
    created.clear();
    TestProgram again(sandbox, kNotStarted);
    again.controller.startUp(base, [&](const QString &folder) { created << folder; });
    // Every folder exists already, so the callback is never called.
    EXPECT_TRUE(created.isEmpty());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("config/registry.conf")), registryText);
    EXPECT_EQ(QFileInfo(registryFile).lastModified(), written);
}

TEST(StartUp, aFolderThatCannotBeMadeStopsWithItsFullPath)
{
    Sandbox sandbox;
    const QString w = sandbox.dataHome() + QStringLiteral("/Brackwell/Lumora/srl");
    QDir().mkpath(w);
    // A plain file named mysearch sits where the folder must go, so creating that folder fails.
    sandbox.writeFile(QStringLiteral("data/Brackwell/Lumora/srl/mysearch"), "a file in the way");
    TestProgram program(sandbox, kNotStarted);
    try {
        program.controller.startUp(sandbox.dataHome());
        FAIL() << "start-up went on";
    } catch (const WorkspaceError &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), "Cannot create " + w + "/mysearch/");
    }
    // sites comes after mysearch in the creation order, so its absence shows that start-up stopped
    // at the first failure.
    EXPECT_FALSE(QFileInfo::exists(w + "/sites"));
}

TEST(StartUp, historiesAreLoadedWithTheStoredCapacity)
{
    Sandbox sandbox;
    const QString w = QStringLiteral("data/Brackwell/Lumora/srl");
    sandbox.writeFile(w + "/sites/urlhistory.dat", "3\r\nhttp://a/\r\nhttp://b/\r\nhttp://c/\r\n");
    TestProgram program(sandbox, kNotStarted);
    // Set before startUp, because the history is loaded with this capacity during start-up.
    program.registry.setValue(SettingsStore::kSettingsKey, QStringLiteral("urlhisnum"), "2");
    program.controller.startUp(sandbox.dataHome());
    EXPECT_EQ(program.controller.urlHistory().entries(), (QStringList{"http://b/", "http://c/"}));
}

// A damaged his.dat costs no search: each store's own record tells its
// kind and whether addresses still wait, and the user is told where the
// damaged file went.
TEST(StartUp, aDamagedSearchHistoryIsRebuiltFromTheStoresAndReported)
{
    Sandbox sandbox;
    const QString mysearch = sandbox.dataHome() + QStringLiteral("/Brackwell/Lumora/srl/mysearch/");
    QDir().mkpath(mysearch);
    // Builds a store whose parameter record carries only the search kind; a waiting page marks
    // addresses still to fetch, which the rebuild reads as a stopped search.
    auto makeStore = [&](const QString &name, SearchKind kind, bool waiting) {
        SearchStore store;
        store.createSearchStore(SearchStore::storePath(mysearch, name));
        RunRecord run;
        run.searchMode = kind;
        store.saveParameterRecord(buildParameterRecord(SearchExtras{}, run, SearchParameters{}));
        if (waiting)
            store.appendWaitingPage("http://127.0.0.1/next.html", "http://127.0.0.1/next.html", 2);
        store.closeSearchStore();
    };
    makeStore(QStringLiteral("Cats"), SearchKind::Thumbnails, false);
    makeStore(QStringLiteral("Dogs"), SearchKind::AnyPicture, true);
    // Unreadable content makes the history file count as damaged, so the searches must come from
    // the two stores.
    sandbox.writeFile(QStringLiteral("data/Brackwell/Lumora/srl/mysearch/his.dat"), "\x01garbage\r\n");

    TestProgram program(sandbox, kNotStarted);
    program.controller.startUp(sandbox.dataHome());
    const SearchHistory &history = program.controller.searchHistory();
    ASSERT_EQ(history.searchCount(), 2);
    // Searches are looked up by name, since the test does not check the order of the rebuilt
    // entries.
    QMap<QString, int> images;
    for (int i = 0; i < history.searchCount(); ++i)
        images[history.searchAt(i)->text()] = history.searchAt(i)->imageIndex();
    EXPECT_EQ(images.value(QStringLiteral("Cats")), 12 + 3 * 1 + 2); // thumbnails, finished
    EXPECT_EQ(images.value(QStringLiteral("Dogs")), 12 + 0 + 0); // any picture, stopped
    ASSERT_EQ(program.prompts.warnings.size(), 1);
    EXPECT_TRUE(program.prompts.warnings.first().contains(QStringLiteral("damaged")));
    // The damaged file is kept under a name beginning his.dat.damaged-, and exactly one such file
    // must exist.
    EXPECT_EQ(QDir(mysearch).entryList({QStringLiteral("his.dat.damaged-*")}).size(), 1);
}
