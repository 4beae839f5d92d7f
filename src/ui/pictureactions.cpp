/*
 * Builds five actions, each wired to a command that gets the picture from the Chosen callback,
 * hands it to a DesktopActions and reports trouble through UserPrompts. Both default to member
 * objects, a system desktop and message boxes, until useDesktop swaps in others. Every command
 * except copyAddress goes through chosenFile, which first checks that the file is still on disk.
 * The actions start disabled until setPictureChosen(true).
 */
#include "ui/pictureactions.h"

#include "ui/shortcuts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QUrl>
#include <QWidget>

PictureActions::PictureActions(Chosen chosen, QWidget *parent)
    : QObject(parent)
    , m_chosen(std::move(chosen))
    , m_parent(parent)
{
    // Parents the message boxes to the given widget.
    m_messageBoxes.setParent(parent);
    m_open = newAction("&Open", "OpenPicture1", &PictureActions::openPicture);
    m_openFolder = newAction("Open &containing folder", "OpenFolder1", &PictureActions::openContainingFolder);
    m_copyPicture = newAction("Cop&y picture", "CopyPicture1", &PictureActions::copyPicture);
    m_copyAddress = newAction("Copy add&ress", "CopyAddress1", &PictureActions::copyAddress);
    m_saveAs = newAction("Sa&ve as...", "SavePictureAs1", &PictureActions::savePictureAs);
    setPictureChosen(false);
}

QAction *PictureActions::newAction(const char *caption, const char *name, void (PictureActions::*command)())
{
    auto *action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    // The object name is set first because the header names actions for the shortcut table.
    giveShortcut(action);
    connect(action, &QAction::triggered, this, command);
    return action;
}

void PictureActions::useDesktop(DesktopActions &desktop, UserPrompts &prompts)
{
    m_desktop = &desktop;
    m_prompts = &prompts;
}

QList<QAction *> PictureActions::actions() const
{
    return {m_open, m_openFolder, nullptr, m_copyPicture, m_copyAddress, m_saveAs};
}

void PictureActions::setPictureChosen(bool chosen)
{
    // The null separator entry from actions() is skipped.
    for (QAction *action : actions())
        if (action)
            action->setEnabled(chosen);
}

std::optional<ChosenPicture> PictureActions::chosenFile()
{
    std::optional<ChosenPicture> picture = m_chosen();
    if (!picture)
        return std::nullopt;
    // isFile is false both for a missing path and for a directory, so either one is reported.
    if (!QFileInfo(picture->filePath).isFile()) {
        m_prompts->warn(QStringLiteral("The picture file %1 is not there any more.")
                            .arg(QDir::toNativeSeparators(picture->filePath)));
        return std::nullopt;
    }
    return picture;
}

void PictureActions::openPicture()
{
    const std::optional<ChosenPicture> picture = chosenFile();
    if (picture && !m_desktop->openUrl(QUrl::fromLocalFile(picture->filePath)))
        m_prompts->warn(
            QStringLiteral("No program of the desktop opens %1.").arg(QDir::toNativeSeparators(picture->filePath)));
}

void PictureActions::openContainingFolder()
{
    const std::optional<ChosenPicture> picture = chosenFile();
    if (picture && !m_desktop->showInFolder(picture->filePath))
        m_prompts->warn(QStringLiteral("No program of the desktop opens the folder %1.")
                            .arg(QDir::toNativeSeparators(QFileInfo(picture->filePath).absolutePath())));
}

void PictureActions::copyPicture()
{
    const std::optional<ChosenPicture> picture = chosenFile();
    if (!picture)
        return;
    QImageReader reader(picture->filePath);
    // Applies the image's stored orientation, so the copied picture has the orientation the reader
    // gives it.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        m_prompts->warn(QStringLiteral("Cannot read the picture %1: %2")
                            .arg(QDir::toNativeSeparators(picture->filePath), reader.errorString()));
        return;
    }
    m_desktop->copyImage(image);
}

void PictureActions::copyAddress()
{
    // Uses the address alone, so it works even when the picture's file is gone.
    if (const std::optional<ChosenPicture> picture = m_chosen())
        m_desktop->copyText(picture->address);
}

void PictureActions::savePictureAs()
{
    const std::optional<ChosenPicture> picture = chosenFile();
    if (!picture)
        return;
    const QFileInfo source(picture->filePath);
    // The first save is offered in the home folder; later ones are offered in the folder of the
    // last chosen target.
    const QString folder = m_saveFolder.isEmpty() ? QDir::homePath() : m_saveFolder;
    const QString target = m_desktop->chooseSaveFile(m_parent, QDir(folder).filePath(source.fileName()));
    if (target.isEmpty())
        return;
    // The folder is remembered even if the target turns out to be the source or the copy fails.
    m_saveFolder = QFileInfo(target).absolutePath();
    // Saving a file over itself would change nothing, so it returns without a word.
    if (QFileInfo(target).absoluteFilePath() == source.absoluteFilePath())
        return;
    // Written whole under another name and then renamed, so a copy that
    // fails halfway leaves a file chosen to be replaced as it was.
    QFile in(source.filePath());
    QSaveFile out(target);
    QString failure;
    if (!in.open(QIODevice::ReadOnly))
        failure = in.errorString();
    else if (!out.open(QIODevice::WriteOnly))
        failure = out.errorString();
    else {
        while (!in.atEnd() && failure.isEmpty()) {
            // Copies in 1 MiB blocks rather than reading the whole picture at once.
            const QByteArray block = in.read(1 << 20);
            // An empty block with an error is a read failure; an empty block without one is the
            // end of the file.
            if (block.isEmpty() && in.error() != QFileDevice::NoError)
                failure = in.errorString();
            else if (out.write(block) != block.size())
                failure = out.errorString();
        }
        // Nothing replaces the target until commit; an uncommitted QSaveFile is discarded when it
        // goes out of scope.
        if (failure.isEmpty() && !out.commit())
            failure = out.errorString();
    }
    if (!failure.isEmpty())
        m_prompts->warn(
            QStringLiteral("Cannot save the picture as %1: %2").arg(QDir::toNativeSeparators(target), failure));
}
