#pragma once

#include "store/storerecords.h"

#include <QString>

// The store file itself: which one is open, and its tables as a whole.
class StoreFile
{
public:
    virtual ~StoreFile() = default;

    virtual void CreateSearchStore(const QString &path) = 0;
    virtual void OpenSearchStore(const QString &path) = 0;
    virtual void CloseSearchStore() = 0;
    virtual bool isOpen() const = 0;
    virtual QString path() const = 0;

    virtual void EmptyTable(StoreTable table) = 0;
    virtual qint64 RecordCount(StoreTable table) = 0;
};
