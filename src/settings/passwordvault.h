#pragma once

#include <QString>

class SecretStore;
class UserPrompts;
struct SearchParameters;

// Keeps the login and proxy passwords in the keyring instead of the settings
// file and the stores. Without a keyring the passwords stay in the records for
// this run only, and the user is told so once.
class PasswordVault
{
public:
    static inline const QString kLoginKey = QStringLiteral("login_password");
    static inline const QString kProxyKey = QStringLiteral("proxy_password");

    PasswordVault(SecretStore &secrets, UserPrompts &prompts);

    // Fills the empty password fields of the record from the keyring.
    void fill(SearchParameters &parameters);
    // Stores both passwords of the record; true when the keyring took them.
    bool store(const SearchParameters &parameters);

    bool toldUnavailable() const { return m_toldUnavailable; }

    // The passwords of a search's own login and proxy, kept apart from the
    // settings' one under the user and the host they go to, so that a
    // continued search has them whatever the settings hold now. keepOfRun
    // keeps those the record holds; recallForRun fills the empty ones the
    // keyring has. loginHost is the start address's host.
    void keepOfRun(const SearchParameters &parameters, const QString &loginHost);
    void recallForRun(SearchParameters &parameters, const QString &loginHost);

private:
    bool storeOne(const QString &key, const QString &secret);

    SecretStore &m_secrets;
    UserPrompts &m_prompts;
    bool m_toldUnavailable = false;
};
