#include "ui/companionprograms.h"

#include "platform/userprompts.h"
#include "settings/settingsstore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {
bool startDetached(const QString &program)
{
    return QProcess::startDetached(program, {CompanionPrograms::kStartArgument});
}
} // namespace

CompanionPrograms::CompanionPrograms(UserPrompts &prompts, std::function<void(const QUrl &)> openAddress)
    : m_prompts(prompts)
    , m_openAddress(std::move(openAddress))
{
}

QString CompanionPrograms::InstallRoot(const QString &programFolder)
{
    const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(programFolder));
    if (folder.isEmpty() || QDir(folder).isRoot())
        return {};
    QString root = QFileInfo(folder).path();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}

QString CompanionPrograms::PictureSearcherPath(const QString &installRoot)
{
    return installRoot + QStringLiteral("qrx/lumoraqrx.exe");
}

QUrl CompanionPrograms::NewsgroupInstallerAddress(const QString &makerHost)
{
    QUrl address;
    address.setScheme(QStringLiteral("https"));
    address.setHost(makerHost.trimmed(), QUrl::StrictMode);
    if (address.host().isEmpty() || !address.isValid())
        address.setHost(SettingsStore::kDefaultMakerHost);
    address.setPath(QStringLiteral("/gvt.exe"));
    return address;
}

bool CompanionPrograms::LaunchPictureSearcher(const QString &programFolder)
{
    const QString root = InstallRoot(programFolder);
    if (root.isEmpty())
        return false;
    const QString program = PictureSearcherPath(root);
    if (!QFileInfo(program).isFile()) {
        m_prompts.warn(QStringLiteral("Quarrix does not exist."));
        return false;
    }
    // Closing this program when the other did not start would leave the
    // person with neither.
    if (!startDetached(program)) {
        m_prompts.warn(QStringLiteral("Quarrix could not be started."));
        return false;
    }
    return true;
}

void CompanionPrograms::LaunchNewsgroupProgram(const QString &runPath, const QString &makerHost)
{
    if (!runPath.isEmpty() && QFileInfo(runPath).isFile()) {
        startDetached(runPath);
        return;
    }
    if (m_prompts.offer(QStringLiteral("Grovelet does not exist on your hard disk. Do you want to download the "
                                         "newest version of Grovelet now?")))
        m_openAddress(NewsgroupInstallerAddress(makerHost));
}
