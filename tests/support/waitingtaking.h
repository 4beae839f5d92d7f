#pragma once

#include "store/waitingqueues.h"

#include <optional>

// The first waiting record, off its table for good, as if its request had
// ended: for fixtures that need the head of a queue gone. (The crawl takes
// a record and deletes it only once its request ends.)
inline std::optional<WaitingPage> TakeFirstWaitingPage(WaitingQueues &store)
{
    std::optional<WaitingPage> page = store.FirstWaitingPage();
    if (page)
        store.DeleteWaitingPage(page->id);
    return page;
}

inline std::optional<WaitingPicture> TakeFirstWaitingPicture(WaitingQueues &store)
{
    std::optional<WaitingPicture> picture = store.FirstWaitingPicture();
    if (picture)
        store.DeleteWaitingPicture(picture->id);
    return picture;
}
