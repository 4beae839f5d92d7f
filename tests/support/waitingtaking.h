#pragma once

#include "store/waitingqueues.h"

#include <optional>

// The first waiting record, off its table for good, as if its request had
// ended: for fixtures that need the head of a queue gone. (The crawl takes
// a record and deletes it only once its request ends.)
inline std::optional<WaitingPage> takeFirstWaitingPage(WaitingQueues &store)
{
    std::optional<WaitingPage> page = store.firstWaitingPage();
    if (page)
        store.deleteWaitingPage(page->id);
    return page;
}

inline std::optional<WaitingPicture> takeFirstWaitingPicture(WaitingQueues &store)
{
    std::optional<WaitingPicture> picture = store.firstWaitingPicture();
    if (picture)
        store.deleteWaitingPicture(picture->id);
    return picture;
}
