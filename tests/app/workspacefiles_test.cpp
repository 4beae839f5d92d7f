// The workspace's own files when the disk or the folder says no: what is
// kept, and what the user is told.

#include "search/controller/controller.h"
#include "search/controller/searchlock.h"
#include "support/controllertestaccess.h"
#include "support/filesizelimit.h"
#include "support/readonlyfolder.h"
#include "support/sandbox.h"
#include "support/testprogram.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// Gives an empty QByteArray when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

TEST(WorkspaceFiles, aHistoryThatCannotBeWrittenKeepsItsFileAndIsToldOnceWithTheReason)
{
    Sandbox sandbox;
    TestProgram program(sandbox);
    SearchHistory &history = ControllerTestAccess::searchHistory(program.controller);
    const QString hisDat = history.filePath();
    history.addSearchNode(QStringLiteral("Kept"), 14);
    // The history is saved once first, so `before` holds a real file that already has "Kept".
    ASSERT_TRUE(program.controller.saveSearchHistory());
    const QByteArray before = contentOf(hisDat);
    history.addSearchNode(QStringLiteral("Added while the disk is full"), 14);
    {
        // The limit leaves room for only 4 bytes beyond the saved file, fewer than the new name
        // needs, so rewriting the history must fail.
        FileSizeLimit fullDisk(before.size() + 4);
        ASSERT_TRUE(fullDisk.active());
        // Every command writes a changed history at its end.
        program.controller.stopSearch();
        // A second failing write for the same reason must not add a second warning, as the size
        // check below shows.
        program.controller.stopSearch();
    }
    // The failed write leaves the old file whole: it is neither truncated nor half-written.
    EXPECT_EQ(contentOf(hisDat), before);
    ASSERT_EQ(program.prompts.warnings.size(), 1);
    EXPECT_TRUE(program.prompts.warnings.first().startsWith(QStringLiteral("Cannot write ") + hisDat + ": "))
        << program.prompts.warnings.first().toStdString();
    EXPECT_TRUE(program.prompts.warnings.first().contains(QStringLiteral("too large"), Qt::CaseInsensitive))
        << program.prompts.warnings.first().toStdString();
    // The history stays marked as changed, so the next command writes it again once the limit is
    // gone.
    EXPECT_TRUE(history.historyChanged());

    program.controller.stopSearch(); // room again: written, nothing more to tell
    EXPECT_TRUE(contentOf(hisDat).contains("Added while the disk is full"));
    EXPECT_FALSE(history.historyChanged());
    EXPECT_EQ(program.prompts.warnings.size(), 1);
}

TEST(WorkspaceFiles, aReadOnlySearchFolderIsNamedAsSuchNotAsAnotherProgramsSearch)
{
    Sandbox sandbox;
    TestProgram program(sandbox);
    const QString mysearch = program.controller.workspace().mysearchFolder;
    {
        // The folder is read-only only inside this block, and the search is started while it is.
        ReadOnlyFolder readOnly(mysearch);
        ASSERT_TRUE(readOnly.active());
        // The lock file cannot be created in the read-only folder, so the search is refused before
        // it runs: nothing is running and no search is counted.
        program.controller.setUrlText(QStringLiteral("http://127.0.0.1:9/"));
        program.controller.getAnyPictures();
    }
    ASSERT_EQ(program.prompts.warnings.size(), 1);
    const QString warning = program.prompts.warnings.first();
    // A lock that cannot be written must not read like another program holding it.
    EXPECT_NE(warning, SearchLock::refusedText());
    EXPECT_TRUE(warning.contains(mysearch + SearchHistory::kSearchLockFileName)) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("read-only"))) << warning.toStdString();
    EXPECT_FALSE(program.controller.state().phase.running());
    EXPECT_EQ(program.controller.searchHistory().searchCount(), 0);
}

TEST(WorkspaceFiles, aReadOnlySitesFolderIsNamedForEachHistoryFile)
{
    Sandbox sandbox;
    // A first program is used only to learn the folder. Its site history is then removed, so the
    // next program has to create it in the read-only folder.
    const QString sites = TestProgram(sandbox).controller.workspace().sitesFolder;
    QFile::remove(sites + QStringLiteral("sitehistory.txt"));
    ReadOnlyFolder readOnly(sites);
    ASSERT_TRUE(readOnly.active());

    TestProgram program(sandbox); // creates the missing site history
    ASSERT_EQ(program.prompts.warnings.size(), 1);
    EXPECT_TRUE(program.prompts.warnings.first().startsWith(QStringLiteral("Cannot write ") + sites
                                                            + QStringLiteral("sitehistory.txt: ")))
        << program.prompts.warnings.first().toStdString();

    // The search starts all the same; the URL history says once why it was not kept.
    program.controller.setUrlText(QStringLiteral("http://127.0.0.1:9/"));
    program.controller.getAnyPictures();
    program.controller.stopSearch();
    // Two warnings in all: one for each history file the sites folder holds.
    ASSERT_EQ(program.prompts.warnings.size(), 2);
    const QString warning = program.prompts.warnings.last();
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Cannot write ") + sites + QStringLiteral("urlhistory.dat: ")))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("read-only"))) << warning.toStdString();
    // The search history lives in mysearch, which stays writable, so the search is still counted.
    EXPECT_EQ(program.controller.searchHistory().searchCount(), 1);
}
