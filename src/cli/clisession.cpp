#include "cli/clisession.h"

#include "search/controller.h"
#include "platform/appdatafolder.h"
#include "platform/keychainsecretstore.h"
#include "platform/registry.h"
#include "history/searchhistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Without a session bus there is no keyring to ask; asking would only wait
// for the time-out.
std::unique_ptr<SecretStore> makeSecretStore(CliSession::Scope scope)
{
    if (scope == CliSession::Scope::StoredSearches || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || qEnvironmentVariableIsSet("LUMORA_NO_KEYRING")) {
        auto memory = std::make_unique<MemorySecretStore>();
        memory->available = false;
        return memory;
    }
    return std::make_unique<KeychainSecretStore>();
}
} // namespace

CliSession::CliSession(Scope scope)
    : m_scope(scope)
    , m_registry(std::make_unique<Registry>(ConfigFolder() + QStringLiteral("/Brackwell/Lumora/registry.conf")))
    , m_secrets(makeSecretStore(scope))
    , m_controller(std::make_unique<Controller>(*m_registry, *m_secrets, m_prompts))
{
}

CliSession::~CliSession() = default;

bool CliSession::start(QString &error)
{
    const QString baseFolder = AppDataFolder();
    if (!baseFolder.isEmpty() && !QFileInfo::exists(baseFolder) && QDir().mkpath(baseFolder))
        QFile::setPermissions(baseFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    try {
        if (m_scope == Scope::StoredSearches)
            m_controller->startUpForStoredSearches(baseFolder);
        else
            m_controller->startUp(baseFolder);
    } catch (const std::exception &e) {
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
    for (int i = 0; i < history.searchCount(); ++i) {
        if (history.searchAt(i)->text() == name)
            return history.searchAt(i);
    }
    return nullptr;
}
