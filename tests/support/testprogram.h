#pragma once

#include "platform/registry.h"
#include "platform/secretstore.h"
#include "search/controller/controller.h"
#include "support/controllerviews.h"
#include "support/scriptedprompts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class Sandbox;

// One run of the program without its windows: its own settings object,
// secrets kept in memory, questions answered by script and a controller
// started on the sandbox's workspace (unless Options::startUp is off).
// Several may share one sandbox, as two programs share one workspace.
class TestProgram
{
public:
    struct Options
    {
        // Pictures keep their web names, so a test can say which files a
        // search saves.
        bool webNames = false;
        // One folder for every search, as an older settings file has it;
        // empty keeps a new settings file's folder named after each search.
        QString sharedSubfolder;
        // False leaves the start-up to the test: its own base folder, its
        // own folder callback, a settings file written first.
        bool startUp = true;
    };

    explicit TestProgram(const Sandbox &sandbox);
    TestProgram(const Sandbox &sandbox, const Options &options);
    TestProgram(const TestProgram &) = delete;
    TestProgram &operator=(const TestProgram &) = delete;

    // Types the address and gives the command, as the window's buttons do.
    void start(void (Controller::*command)(), const QByteArray &url);
    bool waitIdle(int timeoutMs = 20000);
    // Changes the search parameters through the controller, as the Options
    // dialog does.
    void changeParameters(const std::function<void(SearchParameters &)> &change);

    // Where the current search saves its pictures, and what it saved there.
    QString pictureFolder() const;
    QStringList savedFiles() const;
    QStringList searchNames() const;
    int iconOf(int search) const;
    // The search stores in the workspace, without the history's own list.
    QStringList storeFiles() const;

    Registry registry;
    MemorySecretStore secrets;
    ScriptedPrompts prompts;
    Controller controller;

private:
    QString m_sharedSubfolder;
};
