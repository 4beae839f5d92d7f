/*
 * Moves passwords between search records and a secret store under two kinds of keys. Fixed keys
 * hold the settings' passwords (fill, store), and keys built from user and host hold a search's
 * own run (keepOfRun, recallForRun). Reads fill only fields that are empty, so a password already
 * in the record wins. store and keepOfRun share m_toldUnavailable, so a failed write warns the
 * user at most once per vault.
 */
#include "settings/passwordvault.h"

#include "platform/secretstore.h"
#include "platform/userprompts.h"
#include "settings/settingsrecords.h"

PasswordVault::PasswordVault(SecretStore &secrets, UserPrompts &prompts)
    : m_secrets(secrets)
    , m_prompts(prompts)
{ }

void PasswordVault::fill(SearchParameters &parameters)
{
    QString secret;
    if (parameters.loginPassword.isEmpty() && m_secrets.read(kLoginKey, &secret) == SecretStore::Result::Ok)
        parameters.loginPassword = secret;
    secret.clear();
    if (parameters.proxyPassword.isEmpty() && m_secrets.read(kProxyKey, &secret) == SecretStore::Result::Ok)
        parameters.proxyPassword = secret;
}

bool PasswordVault::store(const SearchParameters &parameters)
{
    const bool login = storeOne(kLoginKey, parameters.loginPassword);
    const bool proxy = storeOne(kProxyKey, parameters.proxyPassword);
    // Once the warning has been given, later failures return false without prompting again.
    if ((login && proxy) || m_toldUnavailable)
        return login && proxy;
    m_toldUnavailable = true;
    m_prompts.warn(QStringLiteral("The passwords could not be stored in the desktop keyring. "
                                  "Lumora keeps them only until it closes."));
    return false;
}

bool PasswordVault::storeOne(const QString &key, const QString &secret)
{
    // Nothing to keep and nothing stored before is fine without a keyring.
    const SecretStore::Result result = secret.isEmpty() ? m_secrets.remove(key) : m_secrets.write(key, secret);
    // An empty secret counts as stored when the removal found nothing or no keyring exists; a
    // non-empty secret needs Ok.
    return result == SecretStore::Result::Ok || (secret.isEmpty() && result == SecretStore::Result::NotFound)
        || (secret.isEmpty() && result == SecretStore::Result::Unavailable);
}

namespace {
QString loginKey(const SearchParameters &p, const QString &host)
{
    return QStringLiteral("login_password/%1@%2").arg(p.loginUser, host.toLower());
}

QString proxyKey(const SearchParameters &p)
{
    return QStringLiteral("proxy_password/%1@%2:%3").arg(p.proxyUser, p.proxyAddress.toLower(), p.proxyPort);
}

bool hasLogin(const SearchParameters &p, const QString &host)
{
    return p.loginEnabled && !p.loginUser.isEmpty() && !host.isEmpty();
}

bool hasProxyLogin(const SearchParameters &p)
{
    return p.proxyEnabled && !p.proxyAddress.isEmpty() && !p.proxyUser.isEmpty();
}
} // namespace

void PasswordVault::keepOfRun(const SearchParameters &parameters, const QString &loginHost)
{
    bool kept = true;
    if (hasLogin(parameters, loginHost) && !parameters.loginPassword.isEmpty())
        kept = m_secrets.write(loginKey(parameters, loginHost), parameters.loginPassword) == SecretStore::Result::Ok;
    if (hasProxyLogin(parameters) && !parameters.proxyPassword.isEmpty())
        kept = m_secrets.write(proxyKey(parameters), parameters.proxyPassword) == SecretStore::Result::Ok && kept;
    if (kept || m_toldUnavailable)
        return;
    m_toldUnavailable = true;
    m_prompts.warn(QStringLiteral("The passwords could not be stored in the desktop keyring. "
                                  "Lumora keeps them only until it closes."));
}

void PasswordVault::recallForRun(SearchParameters &parameters, const QString &loginHost)
{
    QString secret;
    // recallForRun uses the same conditions and key as keepOfRun, so it reads back exactly what a
    // run stored.
    if (hasLogin(parameters, loginHost) && parameters.loginPassword.isEmpty()
        && m_secrets.read(loginKey(parameters, loginHost), &secret) == SecretStore::Result::Ok)
        parameters.loginPassword = secret;
    secret.clear();
    if (hasProxyLogin(parameters) && parameters.proxyPassword.isEmpty()
        && m_secrets.read(proxyKey(parameters), &secret) == SecretStore::Result::Ok)
        parameters.proxyPassword = secret;
}
