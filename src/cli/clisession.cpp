/*
 * Builds the core of a command without a window: a file saver, a settings registry, a secret store
 * and the Controller over them. The keychain is used only for the Searches scope with a session
 * bus present; otherwise a memory store marked unavailable is used, and a password file is added
 * as fallback when passwords are to be saved or that file already exists. start creates the data
 * folder and runs the controller's start-up for the scope, after which lockWorkspace and
 * findSearch serve the commands.
 */
#include "cli/clisession.h"

#include "search/controller/controller.h"
#include "platform/appdatafolder.h"
#include "platform/filesaver.h"
#include "platform/filesecretstore.h"
#include "platform/keychainsecretstore.h"
#include "platform/registry.h"
#include "history/searchhistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
bool keyringReachable(CliSession::Scope scope)
{
    // Without a session bus there is no keyring to ask; asking would only
    // wait for the time-out.
    return scope == CliSession::Scope::Searches && !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        && !qEnvironmentVariableIsSet("LUMORA_NO_KEYRING");
}

std::unique_ptr<SecretStore> makeKeyring(CliSession::Scope scope)
{
    if (keyringReachable(scope))
        return std::make_unique<KeychainSecretStore>();
    auto memory = std::make_unique<MemorySecretStore>();
    memory->available = false;
    return memory;
}
} // namespace

CliSession::CliSession(Scope scope, bool savePasswords)
    : m_scope(scope)
    , m_saver(std::make_unique<FileSaver>())
    , m_registry(
          std::make_unique<Registry>(configFolder() + QStringLiteral("/Brackwell/Lumora/registry.conf"), m_saver.get()))
{
    std::unique_ptr<SecretStore> keyring = makeKeyring(scope);
    if (scope == Scope::Searches && (savePasswords || QFileInfo::exists(passwordFilePath()))) {
        auto file = std::make_unique<FileSecretStore>(passwordFilePath());
        // A raw pointer kept to ask later whether the file was written; ownership moves into the
        // fallback store.
        m_passwordFile = file.get();
        m_secrets = std::make_unique<FallbackSecretStore>(std::move(keyring), std::move(file));
    } else {
        m_secrets = std::move(keyring);
    }
    // Declared last, the controller is built after the registry, secrets and prompts it is handed
    // and destroyed before them.
    m_controller = std::make_unique<Controller>(*m_registry, *m_secrets, m_prompts);
    m_controller->saveFilesWith(*m_saver);
}

QString CliSession::passwordFilePath()
{
    return configFolder() + QStringLiteral("/Brackwell/Lumora/passwords");
}

QString CliSession::passwordFileWritten() const
{
    return m_passwordFile && m_passwordFile->written() ? m_passwordFile->path() : QString();
}

// m_prompts is still alive here, since members are destroyed only after the destructor body.
CliSession::~CliSession()
{
    // The commands that report their files' state have flushed already;
    // this tells the failures of the saves queued after that.
    for (const QString &failure : m_saver->flush())
        m_prompts.warn(failure);
}

bool CliSession::start(QString &error)
{
    const QString baseFolder = appDataFolder();
    // The folder is created only when missing, and only a folder created here is restricted to
    // owner read, write and enter; an empty path skips both.
    if (!baseFolder.isEmpty() && !QFileInfo::exists(baseFolder) && QDir().mkpath(baseFolder))
        QFile::setPermissions(baseFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    try {
        if (m_scope == Scope::StoredSearches)
            m_controller->startUpForStoredSearches(baseFolder);
        else
            m_controller->startUp(baseFolder);
    } catch (const std::exception &e) {
        // Any start-up exception becomes the one-line reason.
        error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool CliSession::lockWorkspace(QString &error)
{
    if (!m_controller->takeSearchLock()) {
        error = m_controller->searchLockFailure();
        return false;
    }
    return true;
}

SearchHistoryNode *CliSession::findSearch(const QString &name) const
{
    const SearchHistory &history = m_controller->searchHistory();
    // An exact, case-sensitive match; with repeated names the first entry wins.
    for (int i = 0; i < history.searchCount(); ++i) {
        if (history.searchAt(i)->text() == name)
            return history.searchAt(i);
    }
    return nullptr;
}
