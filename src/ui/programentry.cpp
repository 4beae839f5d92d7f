#include "ui/programentry.h"

#include "search/controller/controller.h"
#include "platform/appdatafolder.h"
#include "platform/keychainsecretstore.h"
#include "platform/registry.h"
#include "ui/icons.h"
#include "ui/messageboxprompts.h"
#include "ui/mainwindow.h"
#include "ui/programwindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

int runProgram(QApplication &application)
{
    application.setApplicationName(QStringLiteral("Lumora"));
    application.setOrganizationName(QStringLiteral("Brackwell"));
    application.setWindowIcon(appIcon());

    Registry registry(configFolder() + QStringLiteral("/Brackwell/Lumora/registry.conf"));
    KeychainSecretStore secrets;
    MessageBoxPrompts prompts;
    Controller controller(registry, secrets, prompts);

    // A fresh account may not have its data home yet; the desktop's rules
    // say the program that writes there first creates it, for its owner only.
    const QString baseFolder = appDataFolder();
    if (!baseFolder.isEmpty() && !QFileInfo::exists(baseFolder) && QDir().mkpath(baseFolder))
        QFile::setPermissions(baseFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    try {
        controller.startUp(baseFolder);
    } catch (const std::exception &error) {
        prompts.fail(QString::fromUtf8(error.what()));
        return 1;
    }

    ProgramWindows windows = createProgramWindows(controller);
    prompts.setParent(windows.mainWindow.get());
    openLastSearch(controller);
    return application.exec();
}
