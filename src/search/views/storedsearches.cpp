/*
 * Answers the history listing commands by opening each search's own store file directly. listings
 * merges the history's entries with the stores that the search-lock holder has open. pictures,
 * failures and tick go through onStore, which finds the search by name, opens a StoredSearch for
 * one callback and turns any exception into a one-line error. Every address handed out passes
 * through maskedAddress. Picture rows are numbered from 1 in the store's order, and tick's Rows
 * choice takes those same numbers back.
 */
#include "search/views/storedsearches.h"

#include "history/searchhistory.h"
#include "html/addresslogin.h"
#include "html/linkrecord.h"
#include "html/urlclass.h"
#include "search/steps/crawlstate.h"
#include "search/controller/picturecommands.h"
#include "search/views/storedsearch.h"
#include "store/sqliteerror.h"
#include "platform/filelock.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <memory>

namespace {
StoredSearchListing::Mode modeOf(int icon)
{
    // icon / 3 picks the mode: icons 0 to 2, 3 to 5 and 6 to 8 map to the three modes, and 9 and
    // up give Unknown. For example, icon 4 gives Thumbnails.
    switch (icon / 3) {
    case 0:
        return StoredSearchListing::Mode::AnyPictures;
    case 1:
        return StoredSearchListing::Mode::Thumbnails;
    case 2:
        return StoredSearchListing::Mode::BigPictures;
    }
    return StoredSearchListing::Mode::Unknown;
}

StoredSearchListing::State stateOf(int icon)
{
    // icon % 3 is matched against the crawl state constants; icon 4 gives 1, which is the state of
    // whichever constant equals 1, and a remainder matching none gives Unknown.
    switch (icon % 3) {
    case SearchStopped:
        return StoredSearchListing::State::Stopped;
    case SearchRunningState:
        return StoredSearchListing::State::Running;
    case SearchFinished:
        return StoredSearchListing::State::Finished;
    }
    return StoredSearchListing::State::Unknown;
}

// The address a picture's pair row leads to; empty for a picture that is
// its own big picture.
QByteArray pairedAddressOf(const QByteArray &pairRow)
{
    if (isOwnBigPicture(pairRow))
        return {};
    return maskedAddress(decodeLinkRecord(pairRow).url);
}

qint64 tickedCount(StoredSearch &store)
{
    qint64 ticked = 0;
    // The count reads every picture back from the store, so after a tick it reflects the changes
    // just made.
    for (const PictureWithPair &row : store.pictures())
        ticked += row.picture.ticked == 1;
    return ticked;
}
} // namespace

namespace {
// The figures of a search as its store holds them; busy in another
// program, or damaged: listed without them.
void readFigures(StoredSearchListing &listing, const QString &storePath)
{
    if (const auto summary = StoredSearch::summaryOf(storePath)) {
        // storeRead marks the figures as known; when summaryOf is empty the figures keep their
        // defaults and storeRead stays false.
        listing.storeRead = true;
        listing.counters = summary->counters;
        // Searches started before logins were taken out of addresses
        // may still hold one.
        listing.startAddress = maskedAddress(summary->startAddress);
        listing.pictureCount = summary->pictureCount;
    }
}
} // namespace

QList<StoredSearchListing> StoredSearches::listings() const
{
    // The program that holds the workspace's search lock runs a search: the
    // one whose store it has open. his.dat says "stopped" for it (a run
    // writes the history when it ends), and a new search is not in it yet.
    QSet<QString> running;
    // The folder is taken in canonical form, and only .dat files lying directly in it count as
    // running stores.
    const QString folder = QDir(m_history.mysearchFolder()).canonicalPath();
    for (const QString &file : filesOpenByLockHolder(m_history.mysearchFolder() + SearchHistory::kSearchLockFileName)) {
        if (file.endsWith(QLatin1String(".dat")) && QFileInfo(file).path() == folder)
            running.insert(file);
    }
    QList<StoredSearchListing> listings;
    for (int i = 0; i < m_history.searchCount(); ++i) {
        const SearchHistoryNode *node = m_history.searchAt(i);
        StoredSearchListing listing;
        listing.name = node->text();
        // An image index below 12 leaves mode and state Unknown; any other index is split by
        // modeOf and stateOf.
        if (const int icon = node->imageIndex() - 12; icon >= 0) {
            listing.mode = modeOf(icon);
            listing.state = stateOf(icon);
        }
        const QString storePath = m_history.storePathOf(node);
        // Removing the match marks this listing as running, and it also leaves in the set only
        // stores that the history lacks. A missing store file has an empty canonical path, which
        // matches nothing.
        if (running.remove(QFileInfo(storePath).canonicalFilePath()))
            listing.state = StoredSearchListing::State::Running;
        readFigures(listing, storePath);
        listings.append(listing);
    }
    // A new search the history does not hold yet, named as its store is.
    for (const QString &storePath : std::as_const(running)) {
        StoredSearchListing listing;
        // completeBaseName drops only the last suffix, so "a.b.dat" is listed as "a.b".
        listing.name = QFileInfo(storePath).completeBaseName();
        // The mode comes from the store's own parameter record, while the state is Running in
        // every case.
        if (const std::optional<int> image = StoredSearch::historyImageOf(storePath))
            listing.mode = modeOf(*image - SearchHistory::kFirstSearchImage);
        listing.state = StoredSearchListing::State::Running;
        readFigures(listing, storePath);
        listings.append(listing);
    }
    return listings;
}

bool StoredSearches::pictures(const QString &name, QList<StoredPictureRow> &rows, QString &error) const
{
    return onStore(
        name,
        [&](StoredSearch &store, QString &) {
            // This is a snapshot of the pictures in store order; row i + 1 is the number that
            // tick's Rows choice expects back.
            const QList<PictureWithPair> pictures = store.pictures();
            rows.clear();
            rows.reserve(pictures.size());
            for (qsizetype i = 0; i < pictures.size(); ++i) {
                const PictureRecord &p = pictures[i].picture;
                const PictureType *pictureType = pictureTypeOf(p.type);
                // A type code that pictureTypeOf does not know gives "?".
                const std::string_view type = pictureType ? pictureType->endings[0] : std::string_view("?");
                rows.append(StoredPictureRow{.row = i + 1,
                                             .ticked = p.ticked == 1,
                                             .type = QByteArray(type.data(), qsizetype(type.size())),
                                             .width = p.width,
                                             .height = p.height,
                                             .bytes = p.size,
                                             .file = p.diskDirectory + p.pictureName,
                                             .address = maskedAddress(p.webDirectory + p.originalName),
                                             .pairedAddress = pairedAddressOf(pictures[i].pairRow)});
            }
            return true;
        },
        error);
}

bool StoredSearches::failures(const QString &name, QList<StoredFailureRow> &rows, QString &error) const
{
    return onStore(
        name,
        [&](StoredSearch &store, QString &) {
            rows.clear();
            for (const FailedAddress &failure : store.failures())
                rows.append(StoredFailureRow{.address = maskedAddress(failure.url), .reason = failure.reason});
            return true;
        },
        error);
}

bool StoredSearches::tick(const QString &name, const TickRequest &request, TickOutcome &outcome, QString &error) const
{
    return onStore(
        name,
        [&](StoredSearch &store, QString &reason) {
            qint64 refused = 0;
            switch (request.choice) {
            case TickRequest::Choice::All:
                store.setAllChecked(true);
                // For All, every picture that is its own big picture counts as refused.
                refused = store.ownBigPictureCount();
                break;
            case TickRequest::Choice::None:
                store.setAllChecked(false);
                break;
            case TickRequest::Choice::WebDirectory:
                store.setCheckedInDirectory(request.webDirectory, request.on);
                break;
            case TickRequest::Choice::Rows: {
                const QList<PictureWithPair> pictures = store.pictures();
                for (const qint64 row : request.rows) {
                    // Every row is checked before any is changed, so one out-of-range number
                    // returns false and leaves the store untouched. For example, rows {2, 9} on 5
                    // pictures fail on 9 without ticking row 2.
                    if (row < 1 || row > pictures.size()) {
                        reason = QStringLiteral("row %1 does not exist (the search has %2 pictures)")
                                     .arg(row)
                                     .arg(pictures.size());
                        return false;
                    }
                }
                // A row listed twice is set twice; if it is ticked on and is its own big picture,
                // it is also counted twice in refused.
                for (const qint64 row : request.rows) {
                    store.setChecked(pictures[row - 1].picture.id, request.on);
                    // Unticking never counts as refused.
                    refused += request.on && isOwnBigPicture(pictures[row - 1].pairRow);
                }
                break;
            }
            }
            // The totals are read back from the store after the change rather than worked out from
            // the request.
            outcome.ticked = tickedCount(store);
            outcome.pictures = store.pictureCount();
            outcome.refused = refused;
            outcome.notTicked =
                refused > 0 ? PictureCommands::notTickedText(refused, QStringLiteral("lumora big")) : QString();
            return true;
        },
        error);
}

bool StoredSearches::onStore(const QString &name, const Work &work, QString &error) const
{
    const SearchHistoryNode *node = nullptr;
    // The first history entry whose text equals name is taken, so a later entry with the same name
    // is never reached.
    for (int i = 0; i < m_history.searchCount() && !node; ++i) {
        if (m_history.searchAt(i)->text() == name)
            node = m_history.searchAt(i);
    }
    if (!node) {
        error = QStringLiteral("no search named \"%1\" (see lumora searches)").arg(name);
        return false;
    }
    std::unique_ptr<StoredSearch> store;
    try {
        // The store lives only for this call; unique_ptr destroys it when onStore returns, after
        // work has run.
        store = std::make_unique<StoredSearch>(m_history.storePathOf(node));
    } catch (const SqliteError &e) {
        // A store another program holds for itself (a Lumora from before
        // stores were shared) is busy, not damaged.
        if (e.code() == SQLITE_BUSY || e.code() == SQLITE_LOCKED)
            error = QStringLiteral("the search \"%1\" is in use by another Lumora (the window); close that "
                                   "search there (or the program) and try again")
                        .arg(name);
        else
            error = QStringLiteral("cannot open the search \"%1\": %2").arg(name, QString::fromUtf8(e.what()));
        return false;
    } catch (const std::exception &e) {
        error = QStringLiteral("cannot open the search \"%1\": %2").arg(name, QString::fromUtf8(e.what()));
        return false;
    }
    try {
        // work writes its reason into the same error string; an exception thrown inside work
        // replaces that string with the exception's text.
        return work(*store, error);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
}
