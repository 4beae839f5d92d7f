#include "ui/companionprograms.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"
#include "support/waitfor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
// A stand-in companion: writes its arguments, one a line, to the file
// "<program>.args" once it has them all.
QString writeFakeProgram(const Sandbox &sandbox, const QString &relativePath)
{
    const QString path = sandbox.writeFile(relativePath,
                                           "#!/bin/sh\n"
                                           "printf '%s\\n' \"$@\" > \"$0.args.part\"\n"
                                           "mv \"$0.args.part\" \"$0.args\"\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QByteArray argumentsOf(const QString &program)
{
    const QString file = program + QStringLiteral(".args");
    if (!waitFor([&] { return QFile::exists(file); }, 10000))
        return "(the program did not run)";
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

struct Companions
{
    Sandbox sandbox;
    ScriptedPrompts prompts;
    QList<QUrl> opened;
    CompanionPrograms programs{prompts, [this](const QUrl &address) { opened.append(address); }};
};
} // namespace

TEST(CompanionPrograms, installRootIsTheProgramFoldersParent)
{
    EXPECT_EQ(CompanionPrograms::InstallRoot(QStringLiteral("/opt/lumora/bin")), QStringLiteral("/opt/lumora/"));
    EXPECT_EQ(CompanionPrograms::InstallRoot(QStringLiteral("/usr/bin/")), QStringLiteral("/usr/"));
    EXPECT_EQ(CompanionPrograms::InstallRoot(QStringLiteral("/bin")), QStringLiteral("/"));
    EXPECT_EQ(CompanionPrograms::InstallRoot(QStringLiteral("/")), QString());
    EXPECT_EQ(CompanionPrograms::PictureSearcherPath(QStringLiteral("/opt/lumora/")),
              QStringLiteral("/opt/lumora/qrx/lumoraqrx.exe"));
}

TEST(CompanionPrograms, pictureSearcherBesideTheProgramStartsWithItsArgument)
{
    Companions c;
    QDir().mkpath(c.sandbox.path() + QStringLiteral("/bin"));
    const QString program = writeFakeProgram(c.sandbox, QStringLiteral("qrx/lumoraqrx.exe"));

    EXPECT_TRUE(c.programs.LaunchPictureSearcher(c.sandbox.path() + QStringLiteral("/bin")));
    EXPECT_EQ(argumentsOf(program), QByteArray("homepagea\n"));
    EXPECT_TRUE(c.prompts.warnings.isEmpty());
}

TEST(CompanionPrograms, missingOrBrokenPictureSearcherIsToldAndThisProgramStays)
{
    Companions c;
    EXPECT_FALSE(c.programs.LaunchPictureSearcher(c.sandbox.path() + QStringLiteral("/bin")));
    EXPECT_EQ(c.prompts.warnings, QStringList{"Quarrix does not exist."});

    // There, but not a program that can run.
    c.sandbox.writeFile(QStringLiteral("qrx/lumoraqrx.exe"), "not a program");
    QFile::setPermissions(c.sandbox.path() + QStringLiteral("/qrx/lumoraqrx.exe"), QFile::ReadOwner);
    EXPECT_FALSE(c.programs.LaunchPictureSearcher(c.sandbox.path() + QStringLiteral("/bin")));
    EXPECT_EQ(c.prompts.warnings.last(), QStringLiteral("Quarrix could not be started."));

    // Installed in the root folder: nothing at all.
    c.prompts.warnings.clear();
    EXPECT_FALSE(c.programs.LaunchPictureSearcher(QStringLiteral("/")));
    EXPECT_TRUE(c.prompts.warnings.isEmpty());
}

TEST(CompanionPrograms, newsgroupProgramStartsFromItsPath)
{
    Companions c;
    const QString program = writeFakeProgram(c.sandbox, QStringLiteral("gvt dir/gvt; echo x"));
    c.programs.LaunchNewsgroupProgram(program, QStringLiteral("maker.test"));
    EXPECT_EQ(argumentsOf(program), QByteArray("homepagea\n"));
    EXPECT_TRUE(c.prompts.questions.isEmpty());
    EXPECT_TRUE(c.opened.isEmpty());
}

TEST(CompanionPrograms, missingNewsgroupProgramOffersItsInstaller)
{
    const QString question = QStringLiteral(
        "Grovelet does not exist on your hard disk. Do you want to download the newest version of Grovelet now?");
    Companions c;
    c.prompts.answers = {false, true, true};
    c.programs.LaunchNewsgroupProgram(QString(), QStringLiteral("maker.test"));
    EXPECT_TRUE(c.opened.isEmpty());
    c.programs.LaunchNewsgroupProgram(c.sandbox.path() + QStringLiteral("/deleted.exe"), QStringLiteral("maker.test"));
    // A host that is no host name falls back to the maker's own.
    c.programs.LaunchNewsgroupProgram(QString(), QStringLiteral("evil.test/x?y#"));
    EXPECT_EQ(c.prompts.questions, QStringList(3, question));
    EXPECT_EQ(c.opened, (QList<QUrl>{QUrl(QStringLiteral("https://maker.test/gvt.exe")),
                                    QUrl(QStringLiteral("https://lumora.brackwell.example/gvt.exe"))}));
}
