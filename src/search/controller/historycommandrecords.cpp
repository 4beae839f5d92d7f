/*
 * Turns a deletion's removed-picture count into the text its report shows.
 */
#include "search/controller/historycommandrecords.h"

#include "search/controller/searchpicturefiles.h"

QString SearchDeletion::removedPicturesText() const
{
    return pictureCountText(removedPictures);
}
