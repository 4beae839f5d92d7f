/*
 * Finds and starts the two companion programs. The picture searcher is looked for at a fixed path
 * under the parent of the program's folder, and the newsgroup program at a run path the caller
 * gives. Both are started detached, with kStartArgument as their only argument. describeItems
 * labels the two menu actions from the installed flags, and the launch functions warn through the
 * prompts when a program is missing or, for the picture searcher, fails to start.
 */
#include "ui/companionprograms.h"

#include "platform/userprompts.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {
bool startDetached(const QString &program)
{
    // Detached, so the started program goes on after this one closes; the result says whether the
    // process could be started.
    return QProcess::startDetached(program, {CompanionPrograms::kStartArgument});
}
} // namespace

CompanionPrograms::CompanionPrograms(UserPrompts &prompts)
    : m_prompts(prompts)
{ }

QString CompanionPrograms::installRoot(const QString &programFolder)
{
    const QString folder = QDir::cleanPath(QDir::fromNativeSeparators(programFolder));
    // Separators are made forward and dots resolved first. An empty folder or the root has no
    // parent to install beside, so both give an empty root.
    if (folder.isEmpty() || QDir(folder).isRoot())
        return {};
    // Example: /opt/lumora/bin gives /opt/lumora/, and /opt gives /, which already ends in a
    // slash.
    QString root = QFileInfo(folder).path();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}

QString CompanionPrograms::pictureSearcherPath(const QString &installRoot)
{
    return installRoot + QStringLiteral("qrx/lumoraqrx.exe");
}

bool CompanionPrograms::pictureSearcherInstalled(const QString &programFolder)
{
    const QString root = installRoot(programFolder);
    return !root.isEmpty() && QFileInfo(pictureSearcherPath(root)).isFile();
}

bool CompanionPrograms::newsgroupProgramInstalled(const QString &runPath)
{
    return !runPath.isEmpty() && QFileInfo(runPath).isFile();
}

void CompanionPrograms::describeItems(QAction *pictureSearch, QAction *newsgroups, bool pictureSearcherInstalled,
                                      bool newsgroupProgramInstalled)
{
    const auto describe = [](QAction *item, const QString &caption, bool installed, const QString &what) {
        // A missing program gets "(not installed)" in its caption and an extra sentence in both
        // tips, so the item still explains itself.
        item->setText(installed ? caption : caption + QStringLiteral(" (not installed)"));
        const QString tip = installed ? what
                                      : what
                + QStringLiteral(" It is not installed on this computer, and Lumora "
                                 "does not do this itself.");
        item->setToolTip(tip);
        item->setStatusTip(tip);
    };
    describe(pictureSearch, QStringLiteral("&Search the web for pictures with Quarrix"), pictureSearcherInstalled,
             QStringLiteral("Quarrix is a separate program for searching the web for pictures by keyword."));
    describe(newsgroups, QStringLiteral("&Download pictures from newsgroups with Grovelet"), newsgroupProgramInstalled,
             QStringLiteral("Grovelet is a separate program for downloading pictures posted to Usenet newsgroups."));
}

bool CompanionPrograms::launchPictureSearcher(const QString &programFolder)
{
    const QString root = installRoot(programFolder);
    // An empty root leaves no place to look, and no warning is shown.
    if (root.isEmpty())
        return false;
    const QString program = pictureSearcherPath(root);
    if (!QFileInfo(program).isFile()) {
        m_prompts.warn(QStringLiteral("Quarrix, a separate program for searching the web for pictures, is not "
                                      "installed on this computer. To search the web for pictures, use the image "
                                      "search of your web browser."));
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

void CompanionPrograms::launchNewsgroupProgram(const QString &runPath)
{
    if (newsgroupProgramInstalled(runPath)) {
        startDetached(runPath);
        return;
    }
    // Its installer is a program for another system: nothing to offer.
    m_prompts.warn(QStringLiteral("Grovelet, a separate program for downloading pictures from newsgroups, is not "
                                  "installed on this computer. Lumora does not read newsgroups itself; a newsreader "
                                  "from your desktop's software centre can."));
}
