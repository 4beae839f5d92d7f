#pragma once

#include <QString>
#include <QStringList>

// The picture files a search lists, sorted by what deleting the search may
// do with them: only files on disk below the pictures folder may go; a
// folder read from a store can name any place, so the others are refused.
struct SearchPictureFiles
{
    QStringList removable; // on disk below the pictures folder, each once
    QStringList refused; // on disk outside the pictures folder

    static SearchPictureFiles sort(const QStringList &listed, const QString &picturesRoot);

    // The deepest folder that holds every removable file.
    QString folder() const;
};

// "1 picture", "1,459 pictures": the count the way people read it.
QString pictureCountText(qsizetype count);
