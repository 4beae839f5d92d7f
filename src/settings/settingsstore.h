#pragma once

#include "settings/loginrecord.h"

#include <QString>

class PasswordVault;
class Registry;
struct SearchParameters;
struct SystemSettings;

// Moves the two settings records to and from the registry, with the read
// rules and defaults of every value. A missing value takes its default, which
// is written back at once (except includestext, notincludestext and
// subdirectory).
class SettingsStore
{
public:
    static inline const QString kSettingsKey = QStringLiteral("\\Software\\Lumora\\srl");
    static inline const QString kCompanionKey = QStringLiteral("\\Software\\GVT");

    SettingsStore(Registry &registry, PasswordVault &passwords);

    // picturesFolder is the root folder of saved pictures; the stored
    // root_directory is never used on reading.
    void LoadSearchParameters(SearchParameters &parameters, const QString &picturesFolder);
    void LoadSystemSettings(SystemSettings &settings);
    void SaveSearchParameters(const SearchParameters &parameters);
    void SaveSystemSettings(const SystemSettings &settings);
    QString ReadCompanionPath();
    // The maker's web host, where the companion programs' installers are
    // downloaded from (value "makerhost"; written back when missing).
    static inline const QString kDefaultMakerHost = QStringLiteral("lumora.brackwell.example");
    QString ReadMakerHost();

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
