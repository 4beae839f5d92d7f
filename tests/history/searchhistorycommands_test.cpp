/*
 * Tests of SearchHistoryCommands run it against a real SearchHistory kept in a sandbox folder.
 * RecordingHooks logs each store and window request as a short string, and ScriptedPrompts
 * supplies answers and collects questions and warnings. The fixture writes a store file for each
 * of three searches, A, B and C, so opening and deleting touch real files. Most checks look at the
 * order of the logged calls, at which node is selected and which is current, and at what stays on
 * disk. The last two tests cover picture-file sorting and the window caption on their own.
 */
#include "search/controller/searchhistorycommands.h"

#include "search/steps/crawlstate.h"
#include "history/searchhistory.h"
#include "search/controller/searchhistoryhooks.h"
#include "search/controller/searchpicturefiles.h"
#include "settings/settingsrecords.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Records what the history asked of the store and the windows.
class RecordingHooks : public SearchHistoryHooks
{
public:
    void saveAndCloseCurrentStore() override { calls.append(QStringLiteral("saveAndClose")); }
    void closeCurrentStore() override { calls.append(QStringLiteral("close")); }
    void discardCurrentStore() override { calls.append(QStringLiteral("discard")); }
    // Logs only the file name, then throws for the file named in broken, so a failing open is
    // still recorded. Otherwise it sets the title from the name without its four-character
    // extension, padded with spaces: .../B.dat gives "  B ", which the opening test expects to
    // read back as "B".
    void openSearchStore(const QString &path) override
    {
        calls.append(QStringLiteral("open ") + path.section(u'/', -1));
        if (path.endsWith(QStringLiteral("/") + broken))
            throw std::runtime_error("damaged store");
        if (state)
            state->pageTitle = QStringLiteral("  ") + path.section(u'/', -1).chopped(4) + QStringLiteral(" ");
    }
    void browseSearchStore(const QString &path) override
    {
        calls.append(QStringLiteral("browse ") + path.section(u'/', -1));
    }
    QStringList listedPictureFiles() override { return pictures; }
    void clearPictureList() override { calls.append(QStringLiteral("clearList")); }
    void clearPicture() override { calls.append(QStringLiteral("clearPicture")); }
    void clearCounters() override { calls.append(QStringLiteral("counters")); }
    void refreshViewsAfterOpen() override { calls.append(QStringLiteral("refresh")); }
    void setCaption(const QString &c) override { caption = c; }

    // Null skips the title write in openSearchStore.
    CrawlState *state = nullptr;
    QString broken; // the store file that fails to open
    QStringList calls;
    QStringList pictures;
    QString caption;
};

class SearchHistoryCommandsTest : public ::testing::Test
{
protected:
    // Builds the folders first and points the history at its folder before adding nodes, so each
    // search's .dat file is already present. The 14 passed with each name is written ahead of it
    // in his.dat, as the delete test reads back. Clearing the current node and saving lets every
    // test start with no search open and nothing unsaved.
    SearchHistoryCommandsTest()
    {
        folder = sandbox.path() + QStringLiteral("/mysearch/");
        QDir().mkpath(folder);
        parameters.picturesFolder = sandbox.path() + QStringLiteral("/Pictures");
        QDir().mkpath(parameters.picturesFolder + QStringLiteral("/mypic"));
        history.setMysearchFolder(folder);
        hooks.state = &state;
        for (const char *name : {"A", "B", "C"}) {
            sandbox.writeFile(QStringLiteral("mysearch/%1.dat").arg(QLatin1String(name)), "store");
            history.addSearchNode(QString::fromLatin1(name), 14);
        }
        history.setCurrentSearchNode(nullptr);
        history.saveSearchHistoryIfChanged();
    }

    // Looks a search up by its text each time, because deletions shift the indexes; it returns
    // nullptr once that search is gone.
    SearchHistoryNode *node(const char *name) const
    {
        for (int i = 0; i < history.searchCount(); ++i) {
            if (history.searchAt(i)->text() == QLatin1String(name))
                return history.searchAt(i);
        }
        return nullptr;
    }

    // Creates a picture in the mypic folder under the parameters' pictures folder and returns the
    // full path that writeFile reports.
    QString picture(const QString &name) const
    {
        return sandbox.writeFile(QStringLiteral("Pictures/mypic/") + name, "picture");
    }

    Sandbox sandbox;
    QString folder;
    CrawlState state;
    SearchParameters parameters;
    SystemSettings system;
    ScriptedPrompts prompts;
    RecordingHooks hooks;
    SearchHistory history;
    // Members are built in declaration order, so commands comes last, after every object it is
    // given.
    SearchHistoryCommands commands{history, state, parameters, system, prompts, hooks};
};

} // namespace

TEST_F(SearchHistoryCommandsTest, openingASearchOpensItsStoreAndRefreshes)
{
    // wantTitle marks the phase as waiting for a page title; opening a search is expected to end
    // that wait.
    state.phase.wantTitle();
    commands.selectAndOpen(node("B"));
    EXPECT_EQ(hooks.calls,
              (QStringList{QStringLiteral("clearPicture"), QStringLiteral("open B.dat"), QStringLiteral("refresh")}));
    EXPECT_EQ(history.currentSearchNode(), node("B"));
    EXPECT_EQ(state.pageTitle, QStringLiteral("B"));
    EXPECT_EQ(hooks.caption, QStringLiteral("B \u2014 Lumora"));
    EXPECT_FALSE(state.phase.waitingForTitle());
    // After an open, the current search can be deleted but not selected again, and the history is
    // flagged as the Delete context.
    EXPECT_TRUE(commands.commandStates().deleteEnabled);
    EXPECT_FALSE(commands.commandStates().selectEnabled);
    EXPECT_TRUE(commands.commandStates().historyIsDeleteContext);

    // The current search again: nothing.
    hooks.calls.clear();
    commands.selectAndOpen(node("B"));
    EXPECT_TRUE(hooks.calls.isEmpty());

    // A changed search is saved and closed before another opens.
    state.searchDataChanged = true;
    commands.selectAndOpen(node("C"));
    // Only the first and third calls are pinned down; saving here also clears searchDataChanged.
    EXPECT_EQ(hooks.calls.value(0), QStringLiteral("saveAndClose"));
    EXPECT_EQ(hooks.calls.value(2), QStringLiteral("open C.dat"));
    EXPECT_FALSE(state.searchDataChanged);

    // A root opens nothing and disables the Delete commands.
    hooks.calls.clear();
    commands.selectAndOpen(history.mySearchRoot());
    EXPECT_TRUE(hooks.calls.isEmpty());
    EXPECT_TRUE(commands.selectionIsRoot());
    EXPECT_FALSE(commands.commandStates().deleteEnabled);
}

TEST_F(SearchHistoryCommandsTest, whileASearchRunsTheChoiceIsBrowsedAndNothingOpensOrCloses)
{
    // Starts a run, so every command below meets a running search.
    state.phase.begin(false);
    commands.selectAndOpen(node("A"));
    EXPECT_EQ(history.selectedNode(), node("A"));
    // Shown read-only beside the run; the running search's store stays open.
    EXPECT_EQ(hooks.calls, (QStringList{QStringLiteral("clearPicture"), QStringLiteral("browse A.dat")}));
    EXPECT_EQ(history.currentSearchNode(), nullptr);

    // The menu and drop paths refuse with different wording, closing the window is refused too,
    // and each refusal gives one warning.
    commands.deleteCurrentSearch(SearchHistoryCommands::DeletePath::Menu);
    commands.deleteCurrentSearch(SearchHistoryCommands::DeletePath::Drop);
    EXPECT_EQ(prompts.warnings,
              (QStringList{QStringLiteral("Cannot delete an item while downloading."),
                           QStringLiteral("Cannot delete a My Search item while downloading.")}));
    EXPECT_FALSE(commands.windowCloseRequested());
    EXPECT_EQ(prompts.warnings.last(), QStringLiteral("Cannot close the My Search window while downloading."));
    EXPECT_EQ(history.searchCount(), 3);
}

TEST_F(SearchHistoryCommandsTest, deletingTakesTheStoreAndPicturesAndOpensTheNextSearch)
{
    commands.selectAndOpen(node("B"));
    const QString inside = picture(QStringLiteral("b1.jpg"));
    const QString outside = sandbox.writeFile(QStringLiteral("elsewhere/keep.jpg"), "mine");
    // Three listed pictures: one inside mypic, one whose path climbs out through "..", and one
    // that does not exist. Only the first is removed, the second raises the "not deleted" warning,
    // and the third is passed over.
    hooks.pictures = {inside, parameters.picturesFolder + QStringLiteral("/mypic/../../elsewhere/keep.jpg"),
                      parameters.picturesFolder + QStringLiteral("/mypic/missing.jpg")};
    state.searchDataChanged = true;
    hooks.calls.clear();
    prompts.answers = {true};

    commands.deleteCurrentSearch();
    // Only the file that would go is counted; the one outside is refused.
    EXPECT_EQ(prompts.questions,
              QStringList{SearchHistoryCommands::deleteQuestion(QStringLiteral("B"), 1,
                                                                parameters.picturesFolder + QStringLiteral("/mypic"))});
    EXPECT_FALSE(QFile::exists(inside));
    EXPECT_TRUE(QFile::exists(outside));
    ASSERT_EQ(prompts.warnings.size(), 1);
    EXPECT_TRUE(prompts.warnings[0].contains(QStringLiteral("not deleted"))) << prompts.warnings[0].toStdString();
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("B.dat")));
    // No parameter record for a deleted search, and no copy of its log into
    // a file deleted at once.
    EXPECT_EQ(hooks.calls.value(0), QStringLiteral("discard"));
    EXPECT_EQ(history.searchNames(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(history.selectedNode(), node("C"));
    EXPECT_EQ(history.currentSearchNode(), node("C"));
    // his.dat is rewritten at once with the two remaining searches, each after its 14, so
    // historyChanged is false.
    EXPECT_EQ(sandbox.readFile(QStringLiteral("mysearch/his.dat")), QByteArray("14\r\nA\r\n14\r\nC\r\n"));
    EXPECT_FALSE(history.historyChanged());

    // The last search deleted: the one before it is opened.
    commands.deleteCurrentSearch();
    EXPECT_EQ(history.currentSearchNode(), node("A"));
}

TEST_F(SearchHistoryCommandsTest, withoutIsdeletepicThePicturesStay)
{
    // With deleteIncludedPictures off, the store file is still removed but the listed pictures are
    // kept.
    system.deleteIncludedPictures = false;
    commands.selectAndOpen(node("A"));
    const QString file = picture(QStringLiteral("a1.jpg"));
    hooks.pictures = {file};
    commands.deleteCurrentSearch();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("A.dat")));
}

TEST_F(SearchHistoryCommandsTest, deletingTheOnlySearchClearsTheViews)
{
    commands.selectAndOpen(node("A"));
    commands.deleteCurrentSearch();
    // Deleting A opens B and deleting B opens C, so C is current and the only search left.
    commands.deleteCurrentSearch();
    state.substringPhaseDone = true;
    state.pageTitle = QStringLiteral("C");
    hooks.calls.clear();
    // substringPhaseDone is set so that its reset shows; detaching the hook state keeps the hooks
    // from writing the title.
    hooks.state = nullptr;

    commands.deleteCurrentSearch();
    EXPECT_EQ(history.searchCount(), 0);
    EXPECT_TRUE(hooks.calls.contains(QStringLiteral("counters")));
    EXPECT_FALSE(state.substringPhaseDone);
    EXPECT_TRUE(hooks.calls.contains(QStringLiteral("clearList")));
    EXPECT_TRUE(hooks.calls.contains(QStringLiteral("counters")));
    EXPECT_EQ(history.selectedNode(), history.mySearchRoot());
    EXPECT_EQ(history.currentSearchNode(), nullptr);
    EXPECT_FALSE(commands.commandStates().deleteEnabled);

    // Nothing is left to delete, and a root is never deleted.
    commands.deleteCurrentSearch();
    EXPECT_EQ(history.selectedNode(), history.mySearchRoot());
}

TEST_F(SearchHistoryCommandsTest, onlyADragOfTheCurrentSearchOntoDeletedDeletes)
{
    commands.selectAndOpen(node("B"));
    // None of these four drags deletes anything: onto the My Search root, onto another search, a
    // search that is not current, and the root itself.
    commands.dragEnded(node("B"), history.mySearchRoot());
    commands.dragEnded(node("B"), node("A"));
    commands.dragEnded(node("A"), history.deletedRoot());
    commands.dragEnded(history.mySearchRoot(), history.deletedRoot());
    EXPECT_EQ(history.searchCount(), 3);

    // The drop removes the search for good: with pictures on disk it asks
    // as Delete does, and No leaves everything.
    const QString file = picture(QStringLiteral("b1.jpg"));
    hooks.pictures = {file};
    // The first drop is answered No and the second Yes; each asks once because a picture is
    // listed.
    prompts.answers = {false, true};
    commands.dragEnded(node("B"), history.deletedRoot());
    EXPECT_EQ(prompts.questions.size(), 1);
    EXPECT_EQ(history.searchCount(), 3);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("B.dat")));

    commands.dragEnded(node("B"), history.deletedRoot());
    EXPECT_EQ(prompts.questions.size(), 2);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(history.searchNames(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(history.currentSearchNode(), node("C"));
}

TEST_F(SearchHistoryCommandsTest, aSearchThatCannotBeOpenedCanStillBeDeleted)
{
    commands.selectAndOpen(node("A"));
    hooks.broken = QStringLiteral("B.dat");
    hooks.calls.clear();
    // B's store throws while opening and the exception reaches the test. The store of A was closed
    // first, and B stays selected with no current search.
    EXPECT_THROW(commands.selectAndOpen(node("B")), std::runtime_error);
    EXPECT_EQ(history.currentSearchNode(), nullptr);
    EXPECT_EQ(history.selectedNode(), node("B"));
    EXPECT_TRUE(hooks.calls.contains(QStringLiteral("close")));
    EXPECT_TRUE(commands.commandStates().deleteEnabled);

    const QString picturesOfA = picture(QStringLiteral("a1.jpg"));
    hooks.pictures = {picturesOfA}; // the list still shows another search's pictures
    commands.deleteCurrentSearch();
    // Those pictures belong to A, so deleting B, which never opened, removes its store and leaves
    // them.
    EXPECT_TRUE(QFile::exists(picturesOfA));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("B.dat")));
    EXPECT_EQ(history.searchNames(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(history.currentSearchNode(), node("C"));
}

TEST(SearchPictureFiles, countsEachFileOnDiskOnceAndNamesTheFolderThatHoldsThemAll)
{
    Sandbox sandbox;
    const QString root = sandbox.path() + QStringLiteral("/Pictures");
    const QString a = sandbox.writeFile(QStringLiteral("Pictures/cats/big/a.jpg"), "a");
    const QString b = sandbox.writeFile(QStringLiteral("Pictures/cats/small/b.jpg"), "b");
    // a is listed twice and gone.jpg is not on disk, so removable holds a and b once each.
    // folder() is the deepest folder holding every removable file: cats for a and b, cats/big for
    // a alone.
    const SearchPictureFiles files = SearchPictureFiles::sort({a, a, b, root + QStringLiteral("/cats/gone.jpg")}, root);
    EXPECT_EQ(files.removable, (QStringList{a, b}));
    EXPECT_EQ(files.folder(), root + QStringLiteral("/cats"));
    EXPECT_EQ(SearchPictureFiles::sort({a}, root).folder(), root + QStringLiteral("/cats/big"));

    // Singular for one, plural otherwise, with a comma every three digits.
    const std::pair<qsizetype, const char *> counts[] = {{1, "1 picture"}, {2, "2 pictures"}, {1459, "1,459 pictures"}};
    for (const auto &[count, text] : counts)
        EXPECT_EQ(pictureCountText(count), QLatin1String(text));
}

TEST(SearchCaption, namesTheSearchThenTheProgram)
{
    EXPECT_EQ(SearchHistoryCommands::captionFor(QStringLiteral("Cats"), QStringLiteral("default.sit")),
              QStringLiteral("Cats \u2014 Lumora"));
    // An empty search name leaves only the program name; a settings file other than default.sit is
    // added in parentheses.
    EXPECT_EQ(SearchHistoryCommands::captionFor(QString(), QStringLiteral("default.sit")), QStringLiteral("Lumora"));
    EXPECT_EQ(SearchHistoryCommands::captionFor(QStringLiteral("Cats"), QStringLiteral("other.sit")),
              QStringLiteral("Cats \u2014 Lumora (other.sit)"));
}
