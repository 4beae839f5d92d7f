/*
 * Builds a controller on its own registry file in the sandbox's config home. Unless
 * Options::startUp is off, it also starts the controller on the data home and adjusts the search
 * parameters from the options. The helpers then drive the controller the way the window does and
 * read the results back from the workspace and picture folders.
 */
#include "support/testprogram.h"

#include "support/sandbox.h"
#include "support/waitfor.h"

#include <QDir>

TestProgram::TestProgram(const Sandbox &sandbox)
    : TestProgram(sandbox, Options{})
{ }

// Members are initialized in their header order: registry, secrets and prompts come before
// controller, which takes all three.
TestProgram::TestProgram(const Sandbox &sandbox, const Options &options)
    : registry(sandbox.configHome() + QStringLiteral("/registry.conf"))
    , controller(registry, secrets, prompts)
    , m_sharedSubfolder(options.sharedSubfolder)
{
    if (!options.startUp)
        return;
    controller.startUp(sandbox.dataHome());
    // The parameters are read after startUp, so only the chosen fields change and every other
    // field keeps what startUp loaded.
    SearchParameters parameters = controller.searchParameters();
    if (options.webNames)
        parameters.timeStampedNames = false;
    if (!m_sharedSubfolder.isEmpty())
        parameters.subdirectory = m_sharedSubfolder;
    controller.setSearchParameters(parameters);
}

void TestProgram::start(void (Controller::*command)(), const QByteArray &url)
{
    controller.setUrlText(QString::fromUtf8(url));
    (controller.*command)();
}

void TestProgram::changeParameters(const std::function<void(SearchParameters &)> &change)
{
    SearchParameters parameters = controller.searchParameters();
    change(parameters);
    controller.setSearchParameters(parameters);
}

bool TestProgram::waitIdle(int timeoutMs)
{
    return waitFor([&] { return !controller.state().phase.running(); }, timeoutMs);
}

QString TestProgram::pictureFolder() const
{
    // With a shared subfolder, every search saves there. Otherwise pictures go into a folder named
    // after the page title; for example, a pictures folder of /p and a title of Cats give /p/Cats.
    const QString subfolder = m_sharedSubfolder.isEmpty() ? controller.state().pageTitle : m_sharedSubfolder;
    return controller.searchParameters().picturesFolder + u'/' + subfolder;
}

QStringList TestProgram::savedFiles() const
{
    return QDir(pictureFolder()).entryList(QDir::Files, QDir::Name);
}

QStringList TestProgram::searchNames() const
{
    return controller.searchHistory().searchNames();
}

int TestProgram::iconOf(int search) const
{
    // searchAt's result is dereferenced directly, so search must be an index the history holds.
    return controller.searchHistory().searchAt(search)->imageIndex();
}

QStringList TestProgram::storeFiles() const
{
    QStringList files =
        QDir(controller.workspace().mysearchFolder).entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    // his.dat matches the *.dat pattern but is removed, so only the search stores remain.
    files.removeAll(QStringLiteral("his.dat"));
    return files;
}
