/*
 * Checks that SiteHistory loading keeps trimmed non-empty lines and creates an empty file when
 * none exists. It also checks that deleteHistoryFiles removes both the URL and the site history
 * files.
 */
#include "history/sitehistory.h"
#include "history/urlhistory.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(SiteHistory, readsTrimmedNonEmptyLinesAndCreatesAMissingFile)
{
    Sandbox sandbox;
    const QString sites = sandbox.path() + QStringLiteral("/sites/");
    QDir().mkpath(sites);

    SiteHistory missing;
    missing.loadSiteHistory(sites);
    EXPECT_TRUE(missing.entries().isEmpty());
    EXPECT_TRUE(QFile::exists(sites + SiteHistory::kFileName));
    EXPECT_EQ(QFile(sites + SiteHistory::kFileName).size(), 0);

    // Surrounding spaces are trimmed, and empty or all-space lines are dropped.
    sandbox.writeFile(QStringLiteral("sites/sitehistory.txt"), "  one  \r\n\r\n   \r\ntwo\r\n");
    SiteHistory present;
    present.loadSiteHistory(sites);
    EXPECT_EQ(present.entries(), (QStringList{"one", "two"}));

    sandbox.writeFile(QStringLiteral("sites/urlhistory.dat"), "1\r\nhttp://a/\r\n");
    deleteHistoryFiles(sites);
    EXPECT_FALSE(QFile::exists(sites + UrlHistory::kFileName));
    EXPECT_FALSE(QFile::exists(sites + SiteHistory::kFileName));
    deleteHistoryFiles(sites); // failures are ignored
}
