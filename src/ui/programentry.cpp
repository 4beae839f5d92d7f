#include "ui/programentry.h"

#include "search/controller/controller.h"
#include "platform/appdatafolder.h"
#include "platform/filesaver.h"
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

    // The small files are written on the saver's thread; it outlives their
    // owners and its end waits for what they queued.
    FileSaver saver;
    Registry registry(configFolder() + QStringLiteral("/Brackwell/Lumora/registry.conf"), &saver);
    KeychainSecretStore secrets;
    MessageBoxPrompts prompts;
    Controller controller(registry, secrets, prompts);
    controller.saveFilesWith(saver);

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
    const int status = application.exec();
    for (const QString &failure : saver.flush())
        prompts.warn(failure);
    return status;
}
