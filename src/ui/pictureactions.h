#pragma once

#include "ui/desktopactions.h"
#include "ui/messageboxprompts.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QWidget;
class UserPrompts;

// The picture a command acts on: its file and its web address.
struct ChosenPicture
{
    QString filePath;
    QString address;
};

// The commands on the chosen picture that hand it to the desktop: open it,
// show its folder, copy its address or the picture itself, save a copy.
// Their actions are shared by the gallery's and the list's context menu and
// the main window's Edit menu, named for the shortcut table. A picture
// whose file is gone, or that cannot be read or written, is told; nothing
// else changes.
class PictureActions : public QObject
{
    Q_OBJECT

public:
    using Chosen = std::function<std::optional<ChosenPicture>()>;
    PictureActions(Chosen chosen, QWidget *parent);

    // Tests hand in fakes; both must outlive this object's use of them.
    void useDesktop(DesktopActions &desktop, UserPrompts &prompts);

    QAction *openAction() const { return m_open; }
    QAction *openFolderAction() const { return m_openFolder; }
    QAction *copyPictureAction() const { return m_copyPicture; }
    QAction *copyAddressAction() const { return m_copyAddress; }
    QAction *saveAsAction() const { return m_saveAs; }
    // In menu order; a null entry stands for a separator.
    QList<QAction *> actions() const;
    // Only while a picture is chosen.
    void setPictureChosen(bool chosen);

    void openPicture();
    void openContainingFolder();
    void copyPicture();
    void copyAddress();
    void savePictureAs();

private:
    // The chosen picture whose file is on disk; told and empty otherwise.
    std::optional<ChosenPicture> chosenFile();
    QAction *newAction(const char *caption, const char *name, void (PictureActions::*command)());

    Chosen m_chosen;
    QWidget *m_parent;
    SystemDesktopActions m_systemDesktop;
    MessageBoxPrompts m_messageBoxes;
    DesktopActions *m_desktop = &m_systemDesktop;
    UserPrompts *m_prompts = &m_messageBoxes;
    // Where the last copy went: the next one is offered there.
    QString m_saveFolder;
    QAction *m_open = nullptr;
    QAction *m_openFolder = nullptr;
    QAction *m_copyPicture = nullptr;
    QAction *m_copyAddress = nullptr;
    QAction *m_saveAs = nullptr;
};
