#pragma once

#include "cli/cliprompts.h"

#include <QString>

#include <memory>

class Controller;
class FileSaver;
class FileSecretStore;
class Registry;
class SecretStore;
class SearchHistoryNode;

// The program's core as the window builds it, without a window: the
// settings file, the keyring (or a memory store when there is no desktop
// session), the workspace, the histories and the controller.
class CliSession
{
public:
    // Searches: the whole core, to run or delete a search. StoredSearches:
    // only the history, for commands that list or tick the stored searches;
    // they need no passwords, so the keyring is never asked.
    enum class Scope
    {
        Searches,
        StoredSearches
    };

    // savePasswords: where there is no keyring, the passwords go to a file
    // readable by the user only (--save-password); once that file exists
    // they are read from it and kept there without being asked again.
    explicit CliSession(Scope scope = Scope::Searches, bool savePasswords = false);
    ~CliSession();

    // The start-up steps; false with a one-line reason on failure.
    bool start(QString &error);
    // Takes the workspace's search lock and reads his.dat again, so that a
    // search another program finished a moment ago is seen. False (with the
    // reason) while another program's search runs.
    bool lockWorkspace(QString &error);

    // The search of the history with exactly this name, or null.
    SearchHistoryNode *findSearch(const QString &name) const;

    Controller &controller() { return *m_controller; }
    CliPrompts &prompts() { return m_prompts; }
    // The file the passwords went to in this run, without a keyring; empty
    // when none went there.
    QString passwordFileWritten() const;
    static QString passwordFilePath();

private:
    Scope m_scope;
    // First: it outlives every owner of the files it writes, and its end
    // waits for the saves they queued.
    std::unique_ptr<FileSaver> m_saver;
    std::unique_ptr<Registry> m_registry;
    FileSecretStore *m_passwordFile = nullptr; // owned by m_secrets
    std::unique_ptr<SecretStore> m_secrets;
    CliPrompts m_prompts;
    std::unique_ptr<Controller> m_controller;
};
