/*
 * Tests how companion programs are found, started and described. `installRoot` turns a program
 * folder into the folder above it, and the picture searcher is looked for below that root. Each
 * launch is checked with a shell script that records the arguments it got. Failures are reported
 * as warnings through the scripted prompts and never as questions. Each `Companions` gives a test
 * its own sandbox, prompts and launcher.
 */
#include "ui/companionprograms.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"
#include "support/waitfor.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
// A stand-in companion: writes its arguments, one a line, to the file
// "<program>.args" once it has them all.
QString writeFakeProgram(const Sandbox &sandbox, const QString &relativePath)
{
    // The arguments go to a ".part" file that `mv` then renames. The ".args" file therefore
    // appears only when complete, so `argumentsOf`, which waits for it to exist, never reads half
    // a list.
    const QString path = sandbox.writeFile(relativePath,
                                           "#!/bin/sh\n"
                                           "printf '%s\\n' \"$@\" > \"$0.args.part\"\n"
                                           "mv \"$0.args.part\" \"$0.args\"\n");
    // The owner execute bit lets the system run the script as a program. The broken-program case
    // below keeps only read permission to make the start fail.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QByteArray argumentsOf(const QString &program)
{
    const QString file = program + QStringLiteral(".args");
    // If the file never appears within the 10000 limit given to `waitFor`, this text is returned
    // instead. The comparison then fails with a readable message rather than an empty one.
    if (!waitFor([&] { return QFile::exists(file); }, 10000))
        return "(the program did not run)";
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Members are built in declaration order, so `prompts` exists before `programs` takes a reference
// to it.
struct Companions
{
    Sandbox sandbox;
    ScriptedPrompts prompts;
    CompanionPrograms programs{prompts};
};
} // namespace

TEST(CompanionPrograms, installRootIsTheProgramFoldersParent)
{
    EXPECT_EQ(CompanionPrograms::installRoot(QStringLiteral("/opt/lumora/bin")), QStringLiteral("/opt/lumora/"));
    EXPECT_EQ(CompanionPrograms::installRoot(QStringLiteral("/usr/bin/")), QStringLiteral("/usr/"));
    EXPECT_EQ(CompanionPrograms::installRoot(QStringLiteral("/bin")), QStringLiteral("/"));
    // "/" has no parent folder, so the root is empty. The launch from "/" below relies on this to
    // do nothing and warn nothing.
    EXPECT_EQ(CompanionPrograms::installRoot(QStringLiteral("/")), QString());
    EXPECT_EQ(CompanionPrograms::pictureSearcherPath(QStringLiteral("/opt/lumora/")),
              QStringLiteral("/opt/lumora/qrx/lumoraqrx.exe"));
}

TEST(CompanionPrograms, pictureSearcherBesideTheProgramStartsWithItsArgument)
{
    Companions c;
    // The searcher lies at sandbox/qrx, beside bin. The launch from sandbox/bin finds it through
    // the root sandbox/ that `installRoot` gives.
    QDir().mkpath(c.sandbox.path() + QStringLiteral("/bin"));
    const QString program = writeFakeProgram(c.sandbox, QStringLiteral("qrx/lumoraqrx.exe"));

    EXPECT_TRUE(c.programs.launchPictureSearcher(c.sandbox.path() + QStringLiteral("/bin")));
    EXPECT_EQ(argumentsOf(program), QByteArray("homepagea\n"));
    EXPECT_TRUE(c.prompts.warnings.isEmpty());
}

TEST(CompanionPrograms, missingOrBrokenPictureSearcherIsToldAndThisProgramStays)
{
    Companions c;
    EXPECT_FALSE(c.programs.launchPictureSearcher(c.sandbox.path() + QStringLiteral("/bin")));
    ASSERT_EQ(c.prompts.warnings.size(), 1);
    EXPECT_TRUE(c.prompts.warnings.first().contains("is not installed")) << c.prompts.warnings.first().toStdString();

    // There, but not a program that can run.
    c.sandbox.writeFile(QStringLiteral("qrx/lumoraqrx.exe"), "not a program");
    // The file exists but cannot be executed. This gives the "could not be started" warning rather
    // than "is not installed".
    QFile::setPermissions(c.sandbox.path() + QStringLiteral("/qrx/lumoraqrx.exe"), QFile::ReadOwner);
    EXPECT_FALSE(c.programs.launchPictureSearcher(c.sandbox.path() + QStringLiteral("/bin")));
    EXPECT_EQ(c.prompts.warnings.last(), QStringLiteral("Quarrix could not be started."));

    // Installed in the root folder: nothing at all.
    c.prompts.warnings.clear();
    EXPECT_FALSE(c.programs.launchPictureSearcher(QStringLiteral("/")));
    EXPECT_TRUE(c.prompts.warnings.isEmpty());
}

TEST(CompanionPrograms, newsgroupProgramStartsFromItsPath)
{
    Companions c;
    // The space and semicolon in the path check that it is started as one file name. A command
    // line split by a shell would not reach this file.
    const QString program = writeFakeProgram(c.sandbox, QStringLiteral("gvt dir/gvt; echo x"));
    c.programs.launchNewsgroupProgram(program);
    EXPECT_EQ(argumentsOf(program), QByteArray("homepagea\n"));
    EXPECT_TRUE(c.prompts.questions.isEmpty());
}

// A program for another system is never offered for download: the person
// is told plainly what it would have done and that it is not there.
TEST(CompanionPrograms, missingNewsgroupProgramIsToldPlainlyAndNothingIsOffered)
{
    Companions c;
    // An empty path and a path to a deleted file each give one warning and no question.
    c.programs.launchNewsgroupProgram(QString());
    c.programs.launchNewsgroupProgram(c.sandbox.path() + QStringLiteral("/deleted.exe"));
    EXPECT_TRUE(c.prompts.questions.isEmpty());
    ASSERT_EQ(c.prompts.warnings.size(), 2);
    EXPECT_TRUE(c.prompts.warnings.first().contains("newsgroups"));
    EXPECT_TRUE(c.prompts.warnings.first().contains("not installed"));
}

TEST(CompanionPrograms, menuItemsSayWhatTheyDoAndWhetherTheProgramIsThere)
{
    Companions c;
    EXPECT_FALSE(CompanionPrograms::pictureSearcherInstalled(c.sandbox.path() + QStringLiteral("/bin")));
    EXPECT_FALSE(CompanionPrograms::newsgroupProgramInstalled(QString()));
    const QString newsgroups = writeFakeProgram(c.sandbox, QStringLiteral("gvt/gvt"));
    EXPECT_TRUE(CompanionPrograms::newsgroupProgramInstalled(newsgroups));

    QAction search(QStringLiteral("search")), news(QStringLiteral("news"));
    // The two flags match the expectations below: the search item, given false, gains "(not
    // installed)" and the news item, given true, does not.
    CompanionPrograms::describeItems(&search, &news, false, true);
    EXPECT_EQ(search.text(), "&Search the web for pictures with Quarrix (not installed)");
    EXPECT_TRUE(search.toolTip().contains("not installed"));
    EXPECT_EQ(news.text(), "&Download pictures from newsgroups with Grovelet");
    EXPECT_FALSE(news.toolTip().contains("not installed"));
    EXPECT_FALSE(news.statusTip().isEmpty());
}
