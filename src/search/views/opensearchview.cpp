/*
 * Wraps read calls on the open search's store so each answer falls back to zero or empty when the
 * store is closed or a read throws; a throw is also logged under lcSearch. The lambdas capture by
 * reference and run at once inside readOr, so nothing they hold outlives the call.
 */
#include "search/views/opensearchview.h"
#include "search/searchlog.h"

#include "store/searchstore.h"

namespace {
// T is named at each call so the fallback and the lambda's result share one type;
// readOr<qint64>(0, ...) answers 0, after a warning, when the query throws.
template <typename T, typename F>
T readOr(T fallback, F &&read)
{
    try {
        return read();
    } catch (const std::exception &error) {
        qCWarning(lcSearch) << "the open search could not be read:" << error.what();
        return fallback;
    }
}
} // namespace

bool OpenSearchView::isOpen() const
{
    return m_store.isOpen();
}

QString OpenSearchView::path() const
{
    // This and pictureOrder() ask the store without the open check or the exception guard the
    // other readers use.
    return m_store.path();
}

qint64 OpenSearchView::pictureCount() const
{
    return isOpen() ? readOr<qint64>(0, [&] { return m_store.announcedPictureCount(); }) : 0;
}

qint64 OpenSearchView::waitingPageCount() const
{
    return isOpen() ? readOr<qint64>(0, [&] { return m_store.waitingPageCount(); }) : 0;
}

qint64 OpenSearchView::waitingPictureCount() const
{
    return isOpen() ? readOr<qint64>(0, [&] { return m_store.waitingPictureCount(); }) : 0;
}

std::optional<PictureRecord> OpenSearchView::pictureAt(qint64 k) const
{
    // The empty braces make an empty optional, the same answer a closed store gives.
    return isOpen() ? readOr<std::optional<PictureRecord>>({}, [&] { return m_store.pictureAt(k); }) : std::nullopt;
}

QList<PictureRecord> OpenSearchView::picturePage(qint64 first, int count) const
{
    return isOpen() ? readOr<QList<PictureRecord>>({}, [&] { return m_store.picturePage(first, count); })
                    : QList<PictureRecord>{};
}

QList<PictureRecord> OpenSearchView::picturesAfter(qint64 id, int count) const
{
    return isOpen() ? readOr<QList<PictureRecord>>({}, [&] { return m_store.picturesAfter(id, count); })
                    : QList<PictureRecord>{};
}

QList<PictureWithPair> OpenSearchView::picturesWithPairs() const
{
    return isOpen() ? readOr<QList<PictureWithPair>>({}, [&] { return m_store.picturesWithPairs(); })
                    : QList<PictureWithPair>{};
}

QString OpenSearchView::pictureOrder() const
{
    return m_store.pictureOrder();
}

QList<FailedAddress> OpenSearchView::failures() const
{
    return isOpen() ? readOr<QList<FailedAddress>>({}, [&] { return m_store.failures(); }) : QList<FailedAddress>{};
}

LedgerFigures OpenSearchView::ledger() const
{
    return isOpen() ? readOr<LedgerFigures>({}, [&] { return m_store.ledger(); }) : LedgerFigures{};
}
