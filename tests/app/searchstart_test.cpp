// How a search begins at its start address: fetched as typed, a picture
// as the whole search, a failed start that leaves nothing behind, and the
// site "Within The Web" keeps to when the start page is redirected.

#include "search/controller/controller.h"
#include "support/controllertestaccess.h"
#include "fixturesite.h"
#include "support/sandbox.h"
#include "support/testprogram.h"
#include "support/waitfor.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// A new settings file: each search saves into a folder named after it.
const TestProgram::Options kWebNames{.webNames = true, .sharedSubfolder = QString()};
} // namespace

TEST(SearchStart, theStartAddressIsFetchedAsTyped)
{
    Sandbox sandbox;
    FixtureSite site;
    // No "/strict/" on this server: only the address typed exists.
    site.page("/strict", "<html><head><title>Strict</title></head><body><img src=\"a.jpg\"></body></html>");
    site.jpeg("/a.jpg");
    site.start();
    TestProgram program(sandbox, kWebNames);

    program.start(&Controller::getAnyPictures, site.url("/strict"));
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(site.hits("/strict"), 1);
    EXPECT_EQ(site.hits("/strict/"), 0);
    EXPECT_EQ(program.savedFiles(), QStringList{"a.jpg"});
    EXPECT_EQ(program.searchNames(), QStringList{"Strict"});
    EXPECT_TRUE(program.prompts.warnings.isEmpty()) << program.prompts.warnings.join('\n').toStdString();
}

TEST(SearchStart, aPictureAsTheStartAddressIsSavedInASearchNamedAfterIt)
{
    Sandbox sandbox;
    FixtureSite site;
    const QByteArray cat = site.jpeg("/photos/cat.jpg", 64, 48);
    site.start();
    TestProgram program(sandbox, kWebNames);

    program.start(&Controller::getAnyPictures, site.url("/photos/cat.jpg"));
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(site.hits("/photos/cat.jpg"), 1);
    ASSERT_EQ(program.savedFiles(), QStringList{"cat.jpg"});
    QFile saved(program.controller.searchParameters().picturesFolder + QStringLiteral("/cat.jpg/cat.jpg"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), cat);
    EXPECT_EQ(program.controller.counts().picturesSaved, 1);
    EXPECT_EQ(program.controller.counts().picturesWaiting, 0);
    EXPECT_EQ(program.searchNames(), QStringList{"cat.jpg"});
    EXPECT_EQ(program.storeFiles(), QStringList{"cat.jpg.dat"});
    EXPECT_EQ(program.controller.openSearchView().pictureCount(), 1);
    EXPECT_TRUE(program.prompts.warnings.isEmpty()) << program.prompts.warnings.join('\n').toStdString();

    // One the size limits refuse was answered: the search stays and lists
    // why, as for any picture.
    program.changeParameters([&](SearchParameters &p) { p.minPictureSize = 1000; }); // KB at least
    program.start(&Controller::getAnyPictures, site.url("/photos/cat.jpg"));
    ASSERT_TRUE(program.waitIdle());
    EXPECT_EQ(program.searchNames(), (QStringList{"cat.jpg", "cat.jpg(2)"}));
    EXPECT_TRUE(program.savedFiles().isEmpty());
    EXPECT_TRUE(saved.exists());
    EXPECT_TRUE(program.controller.runFailure().isEmpty());
    // The reason reaches the store on its own event.
    QList<FailedAddress> failures;
    waitFor([&] { return !(failures = program.controller.openSearchView().failures()).isEmpty(); });
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.first().url, site.url("/photos/cat.jpg"));
    EXPECT_TRUE(failures.first().reason.startsWith(QStringLiteral("refused by the size limits")))
        << failures.first().reason.toStdString();
    EXPECT_TRUE(program.prompts.warnings.isEmpty()) << program.prompts.warnings.join('\n').toStdString();
}

TEST(SearchStart, aStartThatCannotBeFetchedWarnsOnceWithTheReasonAndLeavesNoSearch)
{
    FixtureSite site;
    site.start();
    const QByteArray nobodyListens = "http://127.0.0.1:" + QByteArray::number(freeLoopbackPort()) + "/";
    const struct
    {
        const char *name;
        QByteArray url;
        QString reason;
    } cases[] = {
        {"a missing page", site.url("/nothere.html"), QStringLiteral("HTTP status 404")},
        {"a missing picture", site.url("/nothere.jpg"), QStringLiteral("HTTP status 404")},
        // A server that may answer later: the search is started again then.
        {"no server", nobodyListens, QStringLiteral("start the search again later")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Sandbox sandbox;
        TestProgram program(sandbox, kWebNames);
        program.start(&Controller::getAnyPictures, c.url);
        ASSERT_TRUE(program.waitIdle());
        ASSERT_EQ(program.prompts.warnings.size(), 1) << program.prompts.warnings.join('\n').toStdString();
        const QString warning = program.prompts.warnings.first();
        EXPECT_TRUE(warning.startsWith(QStringLiteral("Cannot fetch ") + QString::fromUtf8(c.url)))
            << warning.toStdString();
        EXPECT_TRUE(warning.contains(c.reason)) << warning.toStdString();
        EXPECT_EQ(program.controller.runFailure(), warning);
        EXPECT_EQ(program.controller.searchHistory().searchCount(), 0);
        EXPECT_EQ(program.storeFiles(), QStringList{});
        EXPECT_FALSE(program.controller.commandStates().continueEnabled);
    }
}

TEST(SearchStart, aStartRedirectedToAnotherHostKeepsToTheSiteItEndedOnAlsoWhenContinued)
{
    Sandbox sandbox;
    FixtureSite typed;
    FixtureSite real;
    real.page("/",
              "<html><head><title>Real</title></head><body><img src=\"a.jpg\">"
              "<a href=\"page2.html\">on</a></body></html>");
    real.page("/page2.html", "<html><body><img src=\"b.jpg\"><a href=\"page3.html\">on</a></body></html>");
    real.page("/page3.html", "<html><body><img src=\"c.jpg\"></body></html>");
    real.jpeg("/a.jpg");
    real.jpeg("/b.jpg");
    real.jpeg("/c.jpg");
    // The second page waits until the first program has stopped: the
    // continued search finds the third page after a restart.
    real.hold("/page2.html");
    real.start();
    typed.redirect("/", real.url("/").toStdString());
    typed.start();

    {
        TestProgram first(sandbox, kWebNames);
        SearchParameters &p = ControllerTestAccess::searchParameters(first.controller);
        p.allSites = false; // Within The Web
        p.maxLevel = 3;
        first.start(&Controller::getAnyPictures, typed.url("/"));
        ASSERT_TRUE(waitFor([&] { return real.held("/page2.html") >= 1; }, 20000));
        first.controller.stopSearch();
        ASSERT_FALSE(first.controller.state().phase.running());
        EXPECT_EQ(first.searchNames(), QStringList{"Real"});
    }
    real.release("/page2.html");

    TestProgram second(sandbox, kWebNames);
    ControllerTestAccess::searchHistoryCommands(second.controller)
        .selectAndOpen(second.controller.searchHistory().searchAt(0));
    ASSERT_FALSE(second.controller.searchParameters().allSites);
    second.controller.continueSearch();
    ASSERT_TRUE(second.waitIdle());
    EXPECT_EQ(real.hits("/page3.html"), 1);
    EXPECT_EQ(second.savedFiles(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(typed.hits("/"), 1);
}
