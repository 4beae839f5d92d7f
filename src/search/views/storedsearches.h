#pragma once

#include "search/views/storedsearchrows.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class SearchHistory;
class StoredSearch;

// The searches of the history read and ticked through their own store
// files, beside whatever search the controller has open and without
// touching the settings: what the listing commands show.
class StoredSearches
{
public:
    explicit StoredSearches(const SearchHistory &history)
        : m_history(history)
    { }

    QList<StoredSearchListing> listings() const;
    // Each false, with a one-line reason in error, when there is no search
    // of that name, its store cannot be opened or reading it fails.
    bool pictures(const QString &name, QList<StoredPictureRow> &rows, QString &error) const;
    bool failures(const QString &name, QList<StoredFailureRow> &rows, QString &error) const;
    // A row that does not exist changes nothing.
    bool tick(const QString &name, const TickRequest &request, TickOutcome &outcome, QString &error) const;

private:
    using Work = std::function<bool(StoredSearch &store, QString &error)>;
    // Opens the named search's store for work alone; a thrown error fails it.
    bool onStore(const QString &name, const Work &work, QString &error) const;

    const SearchHistory &m_history;
};
