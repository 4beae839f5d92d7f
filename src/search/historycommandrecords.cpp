#include "search/historycommandrecords.h"

#include "search/searchpicturefiles.h"

QString SearchDeletion::removedPicturesText() const
{
    return PictureCountText(removedPictures);
}
