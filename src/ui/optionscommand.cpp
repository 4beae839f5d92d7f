#include "ui/optionscommand.h"

#include "search/controller/controller.h"
#include "ui/messageboxprompts.h"
#include "ui/optionsdialog.h"

#include <QDir>
#include <QStorageInfo>

#include <exception>

namespace {
// The pictures folder may not be made yet (a new settings file's folder is
// made by the first search): the free space is that of the drive it will
// be on.
QString nearestExistingFolder(const QString &folder)
{
    QDir dir(folder);
    for (int up = 0; up < 64 && !dir.exists() && !dir.isRoot(); ++up)
        dir.setPath(QDir::cleanPath(dir.absolutePath() + QStringLiteral("/..")));
    return dir.absolutePath();
}
} // namespace

bool runOptionsDialog(Controller &controller, OptionsSession &session, QWidget *parent)
{
    const SearchParameters &parameters = controller.searchParameters();
    const QStorageInfo drive(nearestExistingFolder(parameters.picturesFolder));
    OptionsDialog dialog(parameters, controller.systemSettings(), session, drive.isValid() ? drive.bytesAvailable() : 0,
                         parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    MessageBoxPrompts prompts;
    prompts.setParent(parent);
    applyOptions(controller, dialog, prompts);
    return true;
}

void applyOptions(Controller &controller, const OptionsDialog &dialog, UserPrompts &prompts)
{
    controller.setSystemSettings(dialog.systemSettings());
    controller.setSearchParameters(dialog.searchParameters());
    try {
        controller.saveSystemSettings();
        controller.saveSearchParameters();
    } catch (const std::exception &error) {
        prompts.warnAbout(QStringLiteral("Options"), QString::fromLocal8Bit(error.what()));
    }
}
