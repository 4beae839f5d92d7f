/*
 * Checks how PasswordVault, placed between SettingsStore and a secret store, handles the login and
 * proxy passwords of SearchParameters. With a keyring the passwords go there, and the registry
 * file holds them neither as plain text nor in complementEncode form. Without a keyring the user
 * is warned once and the password stays in the record for the run. An older record that already
 * holds passwords is then written back exactly as it was read.
 */
#include "platform/registry.h"
#include "platform/secretstore.h"
#include "settings/complementencoding.h"
#include "settings/passwordvault.h"
#include "settings/settingsrecords.h"
#include "settings/settingsstore.h"
#include "support/sandbox.h"
#include "support/scriptedprompts.h"

#include <gtest/gtest.h>

TEST(PasswordVault, passwordsGoToTheKeyringNeverToTheSettingsFile)
{
    Sandbox sandbox;
    Registry registry(sandbox.path() + QStringLiteral("/registry.conf"));
    MemorySecretStore secrets;
    ScriptedPrompts prompts;
    // SettingsStore reaches the secrets only through this vault. The vault sits over an in-memory
    // secret store and scripted prompts, and prompts.warnings collects every message shown.
    PasswordVault vault(secrets, prompts);
    SettingsStore store(registry, vault);

    SearchParameters p;
    store.loadSearchParameters(p, QStringLiteral("/p"));
    p.loginEnabled = true;
    p.loginUser = QStringLiteral("alice");
    p.loginPassword = QStringLiteral("top-secret");
    p.proxyPassword = QStringLiteral("proxy-secret");
    store.saveSearchParameters(p);

    const QByteArray file = sandbox.readFile(QStringLiteral("registry.conf"));
    EXPECT_FALSE(file.contains("top-secret"));
    // The check also looks for the complementEncode form, escaped as the registry writes it, so
    // the password cannot be hiding inside the encoded record.
    EXPECT_FALSE(file.contains(Registry::escape(complementEncode("top-secret"))));
    QString kept;
    ASSERT_EQ(secrets.read(PasswordVault::kLoginKey, &kept), SecretStore::Result::Ok);
    EXPECT_EQ(kept, QStringLiteral("top-secret"));
    EXPECT_TRUE(prompts.warnings.isEmpty());
}

TEST(PasswordVault, withoutAKeyringPasswordsLiveForTheRunAndTheUserIsToldOnce)
{
    Sandbox sandbox;
    Registry registry(sandbox.path() + QStringLiteral("/registry.conf"));
    MemorySecretStore secrets;
    // With available set to false, the secret store acts as a desktop that has no keyring.
    secrets.available = false;
    ScriptedPrompts prompts;
    PasswordVault vault(secrets, prompts);
    SettingsStore store(registry, vault);

    SearchParameters p;
    store.loadSearchParameters(p, QStringLiteral("/p"));
    EXPECT_TRUE(prompts.warnings.isEmpty()); // nothing to store, nothing to say

    p.loginPassword = QStringLiteral("pw");
    store.saveSearchParameters(p);
    // Two saves in a row must still leave a single warning.
    store.saveSearchParameters(p);
    ASSERT_EQ(prompts.warnings.size(), 1);
    EXPECT_TRUE(prompts.warnings.first().contains(QStringLiteral("keyring")));
    EXPECT_EQ(p.loginPassword, QStringLiteral("pw")); // still usable this run
    EXPECT_FALSE(sandbox.readFile(QStringLiteral("registry.conf")).contains(Registry::escape(complementEncode("pw|"))));
}

TEST(PasswordVault, anOldRecordKeepsItsPasswordsWhenNoKeyringCanTakeThem)
{
    Sandbox sandbox;
    Registry registry(sandbox.path() + QStringLiteral("/registry.conf"));
    const QByteArray old = complementEncode("1|alice|s3cret|0|||||0|0|");
    registry.setValue(SettingsStore::kSettingsKey, QStringLiteral("more"), old);
    MemorySecretStore secrets;
    secrets.available = false;
    ScriptedPrompts prompts;
    PasswordVault vault(secrets, prompts);
    SettingsStore store(registry, vault);

    SearchParameters p;
    store.loadSearchParameters(p, QStringLiteral("/p"));
    EXPECT_EQ(p.loginPassword, QStringLiteral("s3cret"));
    // Loading leaves the old encoded record unchanged byte for byte, because no keyring could take
    // its passwords.
    EXPECT_EQ(registry.value(SettingsStore::kSettingsKey, QStringLiteral("more")), old);

    // Saving the parameters writes them back as read, never blanked; a
    // password changed meanwhile lives for this run only.
    p.maxLevel = 4;
    p.loginPassword = QStringLiteral("changed");
    store.saveSearchParameters(p);
    // A fresh Registry on the same path reads what actually reached the file, not what the first
    // object holds in memory.
    Registry reread(registry.filePath());
    EXPECT_EQ(reread.value(SettingsStore::kSettingsKey, QStringLiteral("more")), old);
    EXPECT_EQ(reread.value(SettingsStore::kSettingsKey, QStringLiteral("max_level")), "4");
}
