#pragma once

#include "settings/loginrecord.h"

#include <QString>

class PasswordVault;
class Registry;
struct SearchParameters;
struct SystemSettings;

// Moves the two settings records to and from the registry, with the read
// rules and defaults of every value. A missing value takes its default, which
// is written back at once (except includestext and notincludestext).
// subdirectory may be stored empty, meaning a subfolder named after each
// search; a settings file without it takes that, one from before takes
// "mypic", which its searches saved into.
class SettingsStore
{
public:
    static inline const QString kSettingsKey = QStringLiteral("\\Software\\Lumora\\srl");
    static inline const QString kCompanionKey = QStringLiteral("\\Software\\GVT");

    SettingsStore(Registry &registry, PasswordVault &passwords);

    // The root folder of saved pictures is the stored root_directory when
    // that is an absolute path; a new settings file gets the desktop's
    // pictures folder (defaultPicturesFolder), or picturesFolder when the
    // desktop has none.
    void loadSearchParameters(SearchParameters &parameters, const QString &picturesFolder);
    void loadSystemSettings(SystemSettings &settings);
    void saveSearchParameters(const SearchParameters &parameters);
    // All but the login and proxy record, which stays as the file holds it
    // (its passwords too): an opened search's parameters become the ones in
    // force, but its login is its own, not every later search's.
    void saveSearchParametersKeepingLogin(const SearchParameters &parameters);
    void saveSystemSettings(const SystemSettings &settings);
    // Writes max_level alone, for a rule that changes the depth during a
    // run: the rest of the record may hold options of that run only.
    void saveMaxLevel(int maxLevel);
    // The login alone, its password to the keyring: a login taken from a
    // start address is kept as one typed into Options would be, and
    // nothing else of the run is saved with it.
    void saveLogin(const SearchParameters &parameters);
    // A search's own login and proxy passwords, kept apart from the
    // settings' one (PasswordVault::keepOfRun, recallForRun); loginHost is
    // the host of the search's start address.
    void keepSearchPasswords(const SearchParameters &parameters, const QString &loginHost);
    void recallSearchPasswords(SearchParameters &parameters, const QString &loginHost);
    QString readCompanionPath();
    // The maker's web host, where the companion programs' installers are
    // downloaded from (value "makerhost"; written back when missing).
    static inline const QString kDefaultMakerHost = QStringLiteral("lumora.brackwell.example");
    QString readMakerHost();

private:
    // The stored text, or defaultText when it is missing (written back when
    // writeBack is on).
    QByteArray readOrDefault(const QString &name, const QByteArray &defaultText, bool writeBack);
    void write(const QString &name, const QByteArray &text);
    void loadLoginRecord(SearchParameters &parameters, const QString &name);

    Registry &m_registry;
    PasswordVault &m_passwords;
    // The password fields of "more" as read, while no keyring has taken them.
    LoginRecordPasswords m_filePasswords;
};
