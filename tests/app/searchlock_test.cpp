/*
 * Tests that a search lock file in the mysearch folder keeps two programs in one sandbox from
 * searching at once. A search held elsewhere is refused with the lock's warning and leaves no
 * history entry and no .dat store. A start refused for a missing address does not keep the lock.
 * Starting a search first reloads the history that another program saved.
 */
#include "search/controller/controller.h"
#include "search/controller/searchcommands.h"
#include "search/controller/searchlock.h"
#include "support/controllertestaccess.h"
#include "support/sandbox.h"
#include "support/testprogram.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(SearchLock, aSearchOfAnotherProgramRefusesOursUntilItEnds)
{
    Sandbox sandbox;
    TestProgram first(sandbox);
    TestProgram second(sandbox);
    // The first program's search runs.
    SearchLock firstProgramsSearch;
    // Both programs use the same sandbox, so this path is the lock that the second program's start
    // also checks.
    firstProgramsSearch.setPath(first.controller.workspace().mysearchFolder + QStringLiteral("search.lock"));
    ASSERT_TRUE(firstProgramsSearch.acquire());

    // The refusal is the only warning expected, so the start stops before this address is fetched.
    second.controller.setUrlText(QStringLiteral("http://127.0.0.1:9/"));
    second.controller.getAnyPictures();
    EXPECT_EQ(second.prompts.warnings, QStringList{SearchLock::refusedText()});
    EXPECT_FALSE(second.controller.state().phase.running());
    EXPECT_EQ(second.controller.searchHistory().searchCount(), 0);
    EXPECT_TRUE(QDir(second.controller.workspace().mysearchFolder).entryList({QStringLiteral("*.dat")}).isEmpty());

    firstProgramsSearch.release();
    // After release, the second program can take the lock, and while it holds it the first
    // program's lock object is refused in turn.
    EXPECT_TRUE(second.controller.takeSearchLock());
    EXPECT_FALSE(firstProgramsSearch.acquire());
}

TEST(SearchLock, aRefusedStartLeavesTheLockFree)
{
    Sandbox sandbox;
    TestProgram program(sandbox);
    program.controller.setUrlText(QString());
    program.controller.getAnyPictures();
    EXPECT_EQ(program.prompts.warnings, QStringList{SearchCommands::missingUrlText()});
    TestProgram other(sandbox);
    // A new program in the same sandbox takes the lock, which shows that the refused start did not
    // keep it.
    EXPECT_TRUE(other.controller.takeSearchLock());
}

TEST(SearchLock, startingASearchCatchesUpWithTheHistoryAnotherProgramWrote)
{
    Sandbox sandbox;
    TestProgram window(sandbox);
    TestProgram terminal(sandbox);
    // The terminal adds a search after the window has read his.dat.
    ControllerTestAccess::searchHistory(terminal.controller)
        .addSearchNode(QStringLiteral("FromTheTerminal"), searchHistoryIcon(SearchKind::AnyPicture, SearchFinished));
    ASSERT_TRUE(terminal.controller.saveSearchHistory());

    window.controller.setUrlText(QStringLiteral("http://127.0.0.1:9/"));
    window.controller.getAnyPictures();
    ASSERT_TRUE(window.controller.state().phase.running());
    window.controller.stopSearch();

    // "None" is the window's own new search, listed after the terminal's, so the window read
    // his.dat before adding its entry, and the file it saved holds both.
    EXPECT_EQ(window.controller.searchHistory().searchNames(), (QStringList{"FromTheTerminal", "None"}));
    QFile file(window.controller.searchHistory().filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains("FromTheTerminal"));
    EXPECT_TRUE(written.contains("None"));
}
