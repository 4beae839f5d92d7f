/*
 * Tests uniqueSearchName against a filled SearchHistory and, in the second test, against files
 * already in the search folder.
 */
#include "history/uniquesearchname.h"

#include "history/searchhistory.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

TEST(UniqueSearchName, countsUpAFinalNumberOrAppendsTwo)
{
    SearchHistory history;
    history.setCapacity(30);
    for (const char *taken : {"Cats", "Cats(2)", "None", "Cats(x)", "12)", "NoneTitle", "a-b", "x(0)", "y()"})
        history.addSearchNode(QString::fromLatin1(taken), 12);

    struct Case
    {
        QString title;
        QString name;
    };
    // A title is trimmed, a blank one becomes NoneTitle, and a slash becomes a dash before the
    // check. A taken name ending in a number, bare before a closing bracket or inside brackets,
    // counts up past every taken one: Cats and Cats(2) are taken, so Cats gives Cats(3), and 12)
    // gives 13). A zero, empty or non-numeric bracket gets (2) appended instead, and an untaken
    // name, even ")", is kept.
    const Case cases[] = {
        {QStringLiteral("Cats"), QStringLiteral("Cats(3)")}, {QStringLiteral("  Dogs "), QStringLiteral("Dogs")},
        {QStringLiteral("None"), QStringLiteral("None(2)")}, {QStringLiteral("Cats(x)"), QStringLiteral("Cats(x)(2)")},
        {QStringLiteral("12)"), QStringLiteral("13)")},      {QStringLiteral("   "), QStringLiteral("NoneTitle(2)")},
        {QStringLiteral("a/b"), QStringLiteral("a-b(2)")},   {QStringLiteral("x(0)"), QStringLiteral("x(0)(2)")},
        {QStringLiteral("y()"), QStringLiteral("y()(2)")},   {QStringLiteral(")"), QStringLiteral(")")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(uniqueSearchName(c.title, history), c.name) << c.title.toStdString();
}

TEST(UniqueSearchName, neverNamesAWorkspaceFileOrAStoreAlreadyOnDisk)
{
    Sandbox sandbox;
    const QString folder = sandbox.path() + QStringLiteral("/mysearch/");
    sandbox.writeFile(QStringLiteral("mysearch/his.dat"), "14\r\nDogs\r\n");
    sandbox.writeFile(QStringLiteral("mysearch/Left Behind.dat"), "a store no search lists");
    sandbox.writeFile(QStringLiteral("mysearch/Journal.dat-wal"), "a store's log");
    SearchHistory history;
    history.setMysearchFolder(folder);

    struct Case
    {
        QString title;
        QString name;
    };
    // A title clashes when it or its store name matches his.dat or search.lock, ignoring case. It
    // also clashes with a store on disk that no search lists, including one seen only through its
    // -wal log. Plain history and search are free.
    const Case cases[] = {
        {QStringLiteral("his"), QStringLiteral("his(2)")}, // its store would be his.dat itself
        {QStringLiteral("HIS"), QStringLiteral("HIS(2)")},
        {QStringLiteral("His.dat"), QStringLiteral("His.dat(2)")},
        {QStringLiteral("search.lock"), QStringLiteral("search.lock(2)")},
        {QStringLiteral("Search.Lock"), QStringLiteral("Search.Lock(2)")},
        {QStringLiteral("left behind"), QStringLiteral("left behind(2)")},
        {QStringLiteral("journal"), QStringLiteral("journal(2)")},
        {QStringLiteral("history"), QStringLiteral("history")},
        {QStringLiteral("search"), QStringLiteral("search")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(uniqueSearchName(c.title, history), c.name) << c.title.toStdString();
}
