#pragma once

#include "store/sqliteconnection.h"
#include "store/walcheckpointer.h"

#include <QString>

#include <memory>

// The close of a store's last connection copies what is left of its log
// into the file and syncs both: tens of megabytes and two syncs at worst,
// far longer than a frame. A store closed while the window goes on (another
// search opened or started) is closed here instead, on a thread of the
// process: its checkpointer first, then the connection, in the order a
// close on the spot keeps.
//
// Until that close has finished, its file is still in use: opening,
// creating or deleting a store file waits for the closes pending for the
// same path (storeschema does it), so a close never takes the log of a new
// store made under the same name and a new connection never waits on the
// copy's lock. The process's end finishes every close queued.

// Hands the connection over to be closed; a connection that still has a
// statement open is closed at once (it would close on whichever thread
// ends that statement).
void closeStoreInBackground(SqliteConnection connection, std::unique_ptr<WalCheckpointer> checkpointer);
// Returns once no close of the file at path is queued or running.
void waitForStoreClose(const QString &path);
