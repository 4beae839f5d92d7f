#include "search/controller.h"
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {
struct Program
{
    explicit Program(const Sandbox &sandbox)
        : registry(sandbox.configHome() + QStringLiteral("/registry.conf"))
        , controller(registry, secrets, prompts)
    {
    }
    Registry registry;
    MemorySecretStore secrets;
    ScriptedPrompts prompts;
    Controller controller;
};
} // namespace

TEST(StartUp, firstStartCreatesTheWorkspaceInOrderAndASecondCreatesNothing)
{
    Sandbox sandbox;
    const QString base = sandbox.dataHome();
    QStringList created;
    {
        Program program(sandbox);
        QSignalSpy status(&program.controller, &Controller::statusChanged);
        program.controller.startUp(base, [&](const QString &folder) { created << folder; });
        const QString w = base + QStringLiteral("/Brackwell/Lumora/srl");
        EXPECT_EQ(created, (QStringList{base + "/Brackwell", base + "/Brackwell/Lumora", w, w + "/mysearch/",
                                        w + "/sites/", w + "/Favorites", w + "/Pictures"}));
        EXPECT_EQ(program.controller.WorkspaceFolder(), w);
        EXPECT_EQ(program.controller.searchParameters().root_directory, w + "/Pictures");
        EXPECT_EQ(program.controller.statusText(), QStringLiteral("Finished"));
        EXPECT_EQ(program.controller.statusIcon(), 0);
        EXPECT_EQ(status.count(), 1);
        EXPECT_EQ(program.controller.idleCaption(), QStringLiteral("Lumora-default.sit"));
        EXPECT_EQ(program.controller.countersText(), QStringLiteral("0:0->0:0"));
        EXPECT_TRUE(QFile::exists(w + "/sites/sitehistory.txt"));
    }

    const QString registryFile = sandbox.configHome() + QStringLiteral("/registry.conf");
    const QDateTime written = QFileInfo(registryFile).lastModified();
    const QByteArray registryText = sandbox.readFile(QStringLiteral("config/registry.conf"));
    created.clear();
    Program again(sandbox);
    again.controller.startUp(base, [&](const QString &folder) { created << folder; });
    EXPECT_TRUE(created.isEmpty());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("config/registry.conf")), registryText);
    EXPECT_EQ(QFileInfo(registryFile).lastModified(), written);
}

TEST(StartUp, aFolderThatCannotBeMadeStopsWithItsFullPath)
{
    Sandbox sandbox;
    const QString w = sandbox.dataHome() + QStringLiteral("/Brackwell/Lumora/srl");
    QDir().mkpath(w);
    sandbox.writeFile(QStringLiteral("data/Brackwell/Lumora/srl/mysearch"), "a file in the way");
    Program program(sandbox);
    try {
        program.controller.startUp(sandbox.dataHome());
        FAIL() << "start-up went on";
    } catch (const WorkspaceError &error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), "Cannot create " + w + "/mysearch/");
    }
    EXPECT_FALSE(QFileInfo::exists(w + "/sites"));
}

TEST(StartUp, historiesAreLoadedWithTheStoredCapacity)
{
    Sandbox sandbox;
    const QString w = QStringLiteral("data/Brackwell/Lumora/srl");
    sandbox.writeFile(w + "/sites/urlhistory.dat", "3\r\nhttp://a/\r\nhttp://b/\r\nhttp://c/\r\n");
    Program program(sandbox);
    program.registry.setValue(SettingsStore::kSettingsKey, QStringLiteral("urlhisnum"), "2");
    program.controller.startUp(sandbox.dataHome());
    EXPECT_EQ(program.controller.urlHistory().entries(), (QStringList{"http://b/", "http://c/"}));
}
