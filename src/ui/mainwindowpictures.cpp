#include "ui/mainwindow.h"

#include "search/controller/controller.h"
#include "search/views/picturepagemodel.h"
#include "ui/picturelistwindow.h"
#include "ui/pictureactions.h"
#include "ui/picturefilterbox.h"
#include "ui/pictureviewerwindow.h"

#include <QAction>

// The main window's Edit menu: the picture list's commands.

void MainWindow::connectPictureList()
{
    addPictureActions(m_menu, m_list->pictureActions().actions());
    // A picture the user chose is shown while the selection drives the
    // Picture window.
    connect(m_list, &PictureListWindow::pictureChosen, this, [this](const QString &file) {
        if (!m_followSelection)
            return;
        if (!file.isEmpty())
            m_pictureShow.request(file);
        else if (m_picture)
            m_picture->clearPicture();
        else
            m_pictureShow.forget();
    });
    connect(m_list, &PictureListWindow::failuresRequeued, this, &MainWindow::continueSearch);
    connect(m_list, &PictureListWindow::editCommandsChanged, this, [this](bool selectCommands) {
        for (QAction *item : {m_menu.selectPicture, m_menu.unselectPicture, m_menu.selectSameWebDirectory,
                              m_menu.unselectSameWebDirectory, m_menu.selectAllPictures, m_menu.unselectAllPictures})
            item->setEnabled(selectCommands);
        m_menu.deleteCurrent->setEnabled(!selectCommands);
    });
}

void MainWindow::deleteCurrent()
{
    // In the history window, its current search; with the picture list in
    // use, its current picture (a running search refuses either with its
    // own warning); otherwise the current search.
    const bool listInUse = m_list && !m_controller.historyCommandStates().historyIsDeleteContext
        && (m_controller.searchRunning() || (m_list->hasPictureListFocus() && m_list->pageHasRows()));
    if (listInUse)
        m_list->deleteCurrentPicture();
    else
        m_controller.deleteCurrentSearch();
}

void MainWindow::undoDelete()
{
    m_controller.undoDelete();
}

void MainWindow::showUndoableDeletion()
{
    const QString name = m_controller.undoableDeletion();
    // Deleting and undoing both change the saved count: followed from there.
    if (name == m_undoableName)
        return;
    m_undoableName = name;
    m_menu.undoDelete->setEnabled(!name.isEmpty());
    m_menu.undoDelete->setText(name.isEmpty() ? QStringLiteral("&Undo delete")
                                              : QStringLiteral("&Undo delete of %1").arg(name));
    // The offer goes with the undo it offers.
    showStatus(m_controller.statusIcon(),
               name.isEmpty() ? m_controller.statusText()
                              : QStringLiteral("%1 moved to the trash. Ctrl+Z brings it back.").arg(name));
}

void MainWindow::focusPictureFilter()
{
    if (m_list) {
        m_list->show();
        m_list->raise();
        m_list->filterBox()->takeFocus();
    }
}

void MainWindow::selectPicture()
{
    if (m_list)
        m_list->Select(true);
}

void MainWindow::unselectPicture()
{
    if (m_list)
        m_list->Select(false);
}

void MainWindow::selectPicturesAtSameWebDirectory()
{
    if (m_list)
        m_list->selectSameWebDirectory(true);
}

void MainWindow::unselectPicturesAtSameWebDirectory()
{
    if (m_list)
        m_list->selectSameWebDirectory(false);
}

void MainWindow::selectAllPictures()
{
    if (m_list)
        m_list->selectAll(true);
}

void MainWindow::unselectAllPictures()
{
    if (m_list)
        m_list->selectAll(false);
}
