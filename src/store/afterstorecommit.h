#pragma once

#include <functional>

// What has to wait until the store has kept the operations before it. A
// running search commits its operations in groups; a picture file takes
// its name, and a window hears of a record, only once the record is kept.
class AfterStoreCommit
{
public:
    virtual ~AfterStoreCommit() = default;

    // Runs action once the operations made so far are committed: at once
    // when each commits by itself, else with the group that holds them,
    // in the order queued. When the group fails, it never runs.
    virtual void afterCommit(std::function<void()> action) = 0;
    // The same, but after every afterCommit action of that commit: whoever
    // is told of a record then finds the files of the whole group in place
    // (a window that reads a page of records at the first one told).
    virtual void announceAfterCommit(std::function<void()> action) = 0;
    // The same for a step that touches nothing but the disk (a picture file
    // taking its name): the thread that commits may run it, before anyone
    // is told of the commit, so the event loop that drives the transfers
    // does not wait on the file system for it.
    virtual void afterCommitOnAnyThread(std::function<void()> step) { afterCommit(std::move(step)); }
    // Commits what is not committed yet; throws when it cannot.
    virtual void commitGroup() = 0;
    // A run of the search begins: a group lost before it, whose report
    // arrives only now, is no reason to end it (the run began from what the
    // file held after the loss).
    virtual void markRunStart() { }
};
