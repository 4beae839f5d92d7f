#include "ui/programentry.h"

#include "app/controller.h"
#include "platform/appdatafolder.h"
#include "platform/keychainsecretstore.h"
#include "platform/registry.h"
#include "ui/mainwindow.h"
#include "ui/messageboxprompts.h"

#include <QApplication>
#include <QMessageBox>

int RunProgram(QApplication &application)
{
    application.setApplicationName(QStringLiteral("Lumora"));
    application.setOrganizationName(QStringLiteral("Brackwell"));

    Registry registry(ConfigFolder() + QStringLiteral("/Brackwell/Lumora/registry.conf"));
    KeychainSecretStore secrets;
    MessageBoxPrompts prompts;
    Controller controller(registry, secrets, prompts);

    try {
        controller.startUp(AppDataFolder());
    } catch (const std::exception &error) {
        QMessageBox::critical(nullptr, QStringLiteral("Lumora"), QString::fromUtf8(error.what()));
        return 1;
    }

    TForm1 mainWindow(controller);
    prompts.setParent(&mainWindow);
    mainWindow.show();
    return application.exec();
}
