/*
 * Gives a deletion's count of removed pictures as readable text, such as "2 pictures".
 */
#include "search/historycommandrecords.h"

#include "search/searchpicturefiles.h"

QString SearchDeletion::removedPicturesText() const
{
    return pictureCountText(removedPictures);
}
