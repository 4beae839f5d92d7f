#pragma once

#include <QString>

// Enabled states of the commands the history window governs.
struct HistoryCommandStates
{
    bool deleteEnabled = false; // the Delete commands
    bool selectEnabled = false; // select and unselect of pictures
    bool historyIsDeleteContext = false; // Delete acts on the history, not the picture list
};

// What deleting a search did, for a report of it.
struct SearchDeletion
{
    enum class Pictures
    {
        None, // none of its pictures was on disk
        Removed, // removedPictures files went from pictureFolder
        Kept, // deleting pictures with a search is off
        Unknown, // its store could not be read, so its pictures are not known
    };

    bool deleted = false;
    QString name;
    Pictures pictures = Pictures::None;
    qsizetype removedPictures = 0;
    QString pictureFolder;

    // "1 picture", "1,459 pictures": removedPictures the way people read it.
    QString removedPicturesText() const;
};
