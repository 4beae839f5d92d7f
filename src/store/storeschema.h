#pragma once

#include "store/sqliteconnection.h"

#include <QString>

// What makes a file a search store: its mark, its tables, the ladder that
// brings an older store up to them, and the way the file is tuned for one
// process that commits many small transactions.

// Each of these first waits for a close of the same file still running on
// the closing thread (storecloser.h).

// Replaces any file at path (and the files SQLite keeps beside it) with a
// new empty store.
SqliteConnection createStoreFile(const QString &path);
// Opens the store at path, upgraded to the current version. A file that is
// not a search store, or is damaged, throws and is left untouched.
SqliteConnection openStoreFile(const QString &path);
// Opens the store at path to be read only: nothing in the file changes, so a
// store of an older version, which would need an upgrade, is refused.
SqliteConnection openStoreFileToRead(const QString &path);
// Deletes a store file with the files SQLite keeps beside it; failures are
// ignored.
void deleteStoreFiles(const QString &path);
