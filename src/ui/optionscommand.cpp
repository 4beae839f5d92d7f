#include "ui/optionscommand.h"

#include "search/controller.h"
#include "ui/optionsdialog.h"

#include <QMessageBox>
#include <QStorageInfo>

#include <exception>

bool RunOptionsDialog(Controller &controller, OptionsSession &session, QWidget *parent)
{
    const SearchParameters &parameters = controller.searchParameters();
    const QStorageInfo drive(parameters.root_directory);
    TForm4 dialog(parameters, controller.systemSettings(), session, drive.isValid() ? drive.bytesAvailable() : 0,
                  parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ApplyOptions(controller, dialog, parent);
    return true;
}

void ApplyOptions(Controller &controller, const TForm4 &dialog, QWidget *parent)
{
    controller.setSystemSettings(dialog.systemSettings());
    controller.setSearchParameters(dialog.searchParameters());
    try {
        controller.saveSystemSettings();
        controller.saveSearchParameters();
    } catch (const std::exception &error) {
        QMessageBox::warning(parent, QStringLiteral("Options"), QString::fromLocal8Bit(error.what()));
    }
}
