#pragma once

#include "store/storerecords.h"

#include <QString>

// The store file itself: which one is open, and its tables as a whole.
class StoreFile
{
public:
    virtual ~StoreFile() = default;

    virtual void createSearchStore(const QString &path) = 0;
    virtual void openSearchStore(const QString &path) = 0;
    virtual void closeSearchStore() = 0;
    // As closeSearchStore, for a store closed while the window goes on: a
    // store that copies its log on closing does that on a thread.
    virtual void closeSearchStoreInBackground() { closeSearchStore(); }
    // Closes the open store and deletes its files, without first copying
    // its log into a file about to go (that copy syncs the disk twice).
    virtual void discardSearchStore() = 0;
    virtual bool isOpen() const = 0;
    virtual QString path() const = 0;

    virtual void emptyTable(StoreTable table) = 0;
    virtual qint64 recordCount(StoreTable table) = 0;
};
