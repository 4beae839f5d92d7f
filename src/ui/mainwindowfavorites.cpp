// The main window's Favorites menu and the two commands that hand over to
// the companion programs.
#include "ui/mainwindow.h"

#include "ui/favoritesfolder.h"
#include "ui/internetshortcut.h"
#include "ui/companionprograms.h"
#include "search/controller/controller.h"
#include "ui/addtofavoritedialog.h"
#include "ui/geturldialog.h"
#include "ui/messageboxprompts.h"
#include "ui/organizefavoritesdialog.h"
#include "ui/urlbar.h"

#include <QComboBox>
#include <QCoreApplication>

void MainWindow::addToFavorites()
{
    MessageBoxPrompts prompts;
    prompts.setParent(this);
    // The folder is built anew from the workspace's current favorites folder on each command, so
    // each dialog sees any change made since.
    const FavoritesFolder favorites(m_controller.workspace().favoritesFolder);
    // The dialog offers the current page title and start address; only when accepted does the
    // controller record the saved name against the search.
    AddToFavoriteDialog dialog(favorites, prompts, m_controller.pageTitle(), m_controller.startAddress(), this);
    if (dialog.exec() == QDialog::Accepted)
        m_controller.nameSearchAsFavourite(dialog.savedName());
}

void MainWindow::organizeFavorites()
{
    MessageBoxPrompts prompts;
    prompts.setParent(this);
    const FavoritesFolder favorites(m_controller.workspace().favoritesFolder);
    OrganizeFavoritesDialog dialog(favorites, prompts, this);
    dialog.exec();
}

void MainWindow::takeUrlFromFavorites()
{
    const FavoritesFolder favorites(m_controller.workspace().favoritesFolder);
    GetUrlDialog dialog(favorites, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The chosen shortcut's address, read as UTF-8, goes into the URL box and to the controller
    // alike, so both agree; no search starts.
    const QString address = QString::fromUtf8(readInternetShortcut(dialog.chosenFile()));
    m_urlBar->urlBox()->setEditText(address);
    m_controller.setUrlText(address);
}

void MainWindow::launchPictureSearcher()
{
    MessageBoxPrompts prompts;
    prompts.setParent(this);
    CompanionPrograms companions(prompts);
    // An empty program folder means the application's own directory, unless setProgramFolder gave
    // another.
    const QString programFolder = m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
    // A failed launch returns here and keeps this program open.
    if (!companions.launchPictureSearcher(programFolder))
        return;
    // The other program has taken over: this one closes without asking,
    // unless the exit rules keep it open, and then asks again next time.
    m_controller.closeForCompanionProgram([this] { return close(); });
}

void MainWindow::launchNewsgroupProgram()
{
    MessageBoxPrompts prompts;
    prompts.setParent(this);
    // The path comes from the controller, and this window stays open whether or not the launch
    // succeeds.
    CompanionPrograms(prompts).launchNewsgroupProgram(m_controller.readCompanionPath());
}
