#include "search/controller/controller.h"
#include "support/controllertestaccess.h"
#include "support/sandbox.h"
#include "support/testprogram.h"

#include <QFile>

#include <gtest/gtest.h>

// The window's and the command line's open and delete are one command each,
// under the command guard: a store that cannot be opened is a warning, not
// an error that escapes, and its entry stays selected so that the same
// delete removes it.
TEST(HistoryCommands, anEntryWhoseStoreCannotBeOpenedIsToldAndDeletedAllTheSame)
{
    Sandbox sandbox;
    TestProgram program(sandbox);
    SearchHistory &history = ControllerTestAccess::searchHistory(program.controller);
    SearchHistoryNode *broken = history.addSearchNode(QStringLiteral("Broken"), 12);
    // An added entry is the current search, as a new search's is.
    history.setCurrentSearchNode(nullptr);
    const QString storePath = history.storePathOf(broken);
    {
        QFile store(storePath);
        ASSERT_TRUE(store.open(QIODevice::WriteOnly));
        store.write(QByteArray(4096, 'x'));
    }

    program.controller.openSearch(broken);
    EXPECT_EQ(program.prompts.warnings.size(), 1);
    EXPECT_FALSE(program.controller.openSearchView().isOpen());
    EXPECT_EQ(program.controller.searchHistory().selectedNode(), broken);

    const SearchDeletion done = program.controller.deleteCurrentSearch();
    EXPECT_TRUE(done.deleted);
    EXPECT_EQ(done.name, QStringLiteral("Broken"));
    EXPECT_EQ(done.pictures, SearchDeletion::Pictures::Unknown);
    EXPECT_TRUE(program.searchNames().isEmpty());
    EXPECT_FALSE(QFile::exists(storePath));
    EXPECT_TRUE(program.prompts.questions.isEmpty());
    EXPECT_EQ(program.prompts.warnings.size(), 1) << program.prompts.warnings.join('\n').toStdString();
}
