#include "settings/settingsstore.h"

#include "platform/registry.h"
#include "settings/complementencoding.h"
#include "settings/loginrecord.h"
#include "settings/passwordvault.h"
#include "settings/readrules.h"
#include "settings/settingsrecords.h"

using namespace ReadRules;

namespace {
constexpr int kMinSlots = 2;
constexpr int kMaxSlots = 8;

// The twelve window numbers in their stored order.
struct WindowNumber
{
    const char *name;
    int SystemSettings::*field;
};
constexpr WindowNumber kWindowNumbers[] = {
    {"ttop", &SystemSettings::ttop}, {"tleft", &SystemSettings::tleft},
    {"theight", &SystemSettings::theight}, {"twidth", &SystemSettings::twidth},
    {"ltop", &SystemSettings::ltop}, {"lleft", &SystemSettings::lleft},
    {"lheight", &SystemSettings::lheight}, {"lwidth", &SystemSettings::lwidth},
    {"ptop", &SystemSettings::ptop}, {"pleft", &SystemSettings::pleft},
    {"pheight", &SystemSettings::pheight}, {"pwidth", &SystemSettings::pwidth},
};
} // namespace

SettingsStore::SettingsStore(Registry &registry, PasswordVault &passwords)
    : m_registry(registry)
    , m_passwords(passwords)
{
}

QByteArray SettingsStore::readOrDefault(const QString &name, const QByteArray &defaultText)
{
    QByteArray text = m_registry.value(kSettingsKey, name);
    if (text.isEmpty()) {
        text = defaultText;
        write(name, text);
    }
    return text;
}

void SettingsStore::write(const QString &name, const QByteArray &text)
{
    m_registry.setValue(kSettingsKey, name, text);
}

void SettingsStore::LoadSearchParameters(SearchParameters &p, const QString &picturesFolder)
{
    Registry::Batch batch(m_registry);
    m_registry.createKey(kSettingsKey);

    p.root_directory = picturesFolder;
    if (m_registry.value(kSettingsKey, QStringLiteral("root_directory")).isEmpty())
        write(QStringLiteral("root_directory"), picturesFolder.toUtf8());

    p.save_mode = flagZero(readOrDefault(QStringLiteral("save_mode"), "1"));
    p.max_level = number(readOrDefault(QStringLiteral("max_level"), "2"));
    p.thread_num = number(readOrDefault(QStringLiteral("thread_num"), "6"));
    // 0 (also text that is no number) and anything else below the least
    // number of slots a search runs with.
    if (p.thread_num < kMinSlots)
        p.thread_num = kMinSlots;
    if (p.thread_num > kMaxSlots)
        p.thread_num = kMaxSlots;
    p.size = number(readOrDefault(QStringLiteral("size"), "0"));
    p.size1 = number(readOrDefault(QStringLiteral("size1"), "300"));
    p.width = number(readOrDefault(QStringLiteral("width"), "0"));
    p.height = number(readOrDefault(QStringLiteral("height"), "0"));
    p.url_number = number(readOrDefault(QStringLiteral("url_number"), "30"));
    p.timeout = number(readOrDefault(QStringLiteral("timeout"), "300"));
    p.gif = flagOne(readOrDefault(QStringLiteral("gif"), "1"));
    p.jpg = flagOne(readOrDefault(QStringLiteral("jpg"), "1"));

    const QByteArray more = readOrDefault(QStringLiteral("more"), ComplementEncode(DefaultLoginRecord()));
    ReadLoginRecord(ComplementEncode(more), p);
    m_filePasswords = PasswordsOfLoginRecord(ComplementEncode(more));
    const bool heldPasswords = !p.login_password.isEmpty() || !p.proxy_password.isEmpty();
    m_passwords.fill(p);
    // An older settings file kept the passwords here; move them to the keyring
    // and blank them, but only once the keyring really has them.
    if (heldPasswords && m_passwords.store(p)) {
        m_filePasswords = {};
        write(QStringLiteral("more"), ComplementEncode(BuildLoginRecord(p)));
    }

    p.urllink = flagOne(readOrDefault(QStringLiteral("urllink"), "1"));
    p.selecttext = flagOne(readOrDefault(QStringLiteral("selecttext"), "0"));
    p.includestext = QString::fromUtf8(m_registry.value(kSettingsKey, QStringLiteral("includestext")));
    p.notincludestext = QString::fromUtf8(m_registry.value(kSettingsKey, QStringLiteral("notincludestext")));
    const QByteArray subdirectory = m_registry.value(kSettingsKey, QStringLiteral("subdirectory"));
    p.subdirectory = subdirectory.isEmpty() ? QStringLiteral("mypic") : QString::fromUtf8(subdirectory);
    p.extendedlevel = number(readOrDefault(QStringLiteral("extendedlevel"), "0"));
    p.ispicfirst = flagZero(readOrDefault(QStringLiteral("ispicfirst"), "1"));
    p.ismultithreaddb = flagOne(readOrDefault(QStringLiteral("ismultithreaddb"), "1"));
}

void SettingsStore::LoadSystemSettings(SystemSettings &s)
{
    Registry::Batch batch(m_registry);
    m_registry.createKey(kSettingsKey);

    s.urlhisnum = number(readOrDefault(QStringLiteral("urlhisnum"), "10"));
    s.searchhisnum = number(readOrDefault(QStringLiteral("searchhisnum"), "18"));
    s.sitehisnum = number(readOrDefault(QStringLiteral("sitehisnum"), "6"));
    s.clearallafterexit = flagOne(readOrDefault(QStringLiteral("clearallafterexit"), "0"));
    s.isdeletethumb = flagOne(readOrDefault(QStringLiteral("isdeletethumb"), "1"));
    s.isdeletepic = flagOne(readOrDefault(QStringLiteral("isdeletepic"), "1"));
    s.isshowoption = flagOne(readOrDefault(QStringLiteral("isshowoption"), "0"));
    for (const WindowNumber &w : kWindowNumbers) {
        const QString name = QString::fromLatin1(w.name);
        const QByteArray text = m_registry.value(kSettingsKey, name);
        if (text.isEmpty() || text == "0") {
            s.*w.field = 0;
            write(name, "0");
        } else {
            s.*w.field = number(text);
        }
    }
    s.bwindow = flagOne(readOrDefault(QStringLiteral("bwindow"), "1"));
    s.tw = number(readOrDefault(QStringLiteral("tw"), "100"));
    s.th = number(readOrDefault(QStringLiteral("th"), "100"));
    s.a1 = flagOne(readOrDefault(QStringLiteral("a1"), "1"));
    s.a2 = flagOne(readOrDefault(QStringLiteral("a2"), "1"));
    s.a3 = number(readOrDefault(QStringLiteral("a3"), "30"));
    s.agent = QString::fromUtf8(readOrDefault(QStringLiteral("agent"), "Lumora-Snaprill"));
}

void SettingsStore::SaveSearchParameters(const SearchParameters &p)
{
    // Without a keyring the passwords the file holds stay there as they are:
    // blanking them would lose them for good.
    if (m_passwords.store(p))
        m_filePasswords = {};
    Registry::Batch batch(m_registry);
    write(QStringLiteral("root_directory"), p.root_directory.toUtf8());
    write(QStringLiteral("save_mode"), flagText(p.save_mode));
    write(QStringLiteral("max_level"), numberText(p.max_level));
    write(QStringLiteral("thread_num"), numberText(p.thread_num));
    write(QStringLiteral("size"), numberText(p.size));
    write(QStringLiteral("size1"), numberText(p.size1));
    write(QStringLiteral("width"), numberText(p.width));
    write(QStringLiteral("height"), numberText(p.height));
    write(QStringLiteral("url_number"), numberText(p.url_number));
    write(QStringLiteral("timeout"), numberText(p.timeout));
    write(QStringLiteral("gif"), flagText(p.gif));
    write(QStringLiteral("jpg"), flagText(p.jpg));
    write(QStringLiteral("more"), ComplementEncode(BuildLoginRecord(p, m_filePasswords)));
    write(QStringLiteral("urllink"), flagText(p.urllink));
    write(QStringLiteral("selecttext"), flagText(p.selecttext));
    write(QStringLiteral("includestext"), p.includestext.toUtf8());
    write(QStringLiteral("notincludestext"), p.notincludestext.toUtf8());
    write(QStringLiteral("subdirectory"), p.subdirectory.toUtf8());
    write(QStringLiteral("extendedlevel"), numberText(p.extendedlevel));
    write(QStringLiteral("ispicfirst"), flagText(p.ispicfirst));
    write(QStringLiteral("ismultithreaddb"), flagText(p.ismultithreaddb));
}

void SettingsStore::SaveSystemSettings(const SystemSettings &s)
{
    Registry::Batch batch(m_registry);
    write(QStringLiteral("urlhisnum"), numberText(s.urlhisnum));
    write(QStringLiteral("searchhisnum"), numberText(s.searchhisnum));
    write(QStringLiteral("sitehisnum"), numberText(s.sitehisnum));
    write(QStringLiteral("clearallafterexit"), flagText(s.clearallafterexit));
    write(QStringLiteral("isdeletethumb"), flagText(s.isdeletethumb));
    write(QStringLiteral("isdeletepic"), flagText(s.isdeletepic));
    write(QStringLiteral("isshowoption"), flagText(s.isshowoption));
    for (const WindowNumber &w : kWindowNumbers)
        write(QString::fromLatin1(w.name), numberText(s.*w.field));
    write(QStringLiteral("bwindow"), flagText(s.bwindow));
    write(QStringLiteral("tw"), numberText(s.tw));
    write(QStringLiteral("th"), numberText(s.th));
    write(QStringLiteral("a1"), flagText(s.a1));
    write(QStringLiteral("a2"), flagText(s.a2));
    write(QStringLiteral("a3"), numberText(s.a3));
    write(QStringLiteral("agent"), s.agent.toUtf8());
}

QString SettingsStore::ReadCompanionPath()
{
    m_registry.createKey(kCompanionKey);
    return QString::fromUtf8(m_registry.value(kCompanionKey, QStringLiteral("run_path")));
}
