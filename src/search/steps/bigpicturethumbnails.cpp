#include "search/steps/bigpicturethumbnails.h"

#include "html/linkrecord.h"
#include "html/urlclass.h"
#include "html/webaddress.h"
#include "pictures/picturesroot.h"
#include "search/steps/crawlstate.h"
#include "settings/settingsrecords.h"
#include "store/crawlstore.h"

#include <QFile>

namespace {
QByteArray pairAddressOf(const FoundLink &pair)
{
    QByteArray address = pair.url;
    // Rows of older stores may have lost the address's first letter.
    if (address.startsWith("ttp"))
        address.prepend('h');
    return canonicalUrl(address);
}
} // namespace

QList<BigPictureThumbnails::Pair> BigPictureThumbnails::pairsToFetch(CrawlStore &store, int extendedLevel)
{
    QList<Pair> pairs;
    const auto add = [&](const QByteArray &urlRef) {
        if (isOwnBigPicture(urlRef))
            return;
        const FoundLink pair = decodeLinkRecord(urlRef);
        const bool picture = isPictureClass(pair.kind);
        if (picture || extendedLevel != 0)
            pairs.append(Pair{pairAddressOf(pair), urlRef, picture});
    };
    for (const PictureWithPair &row : store.picturesWithPairs()) {
        if (row.picture.ticked != 1)
            continue;
        add(row.pairRow);
        // A thumbnail not saved again for its bytes is shown by this one:
        // its link is followed too.
        for (const QByteArray &urlRef : store.duplicatePairsOf(row.picture.id))
            add(urlRef);
    }
    return pairs;
}

QSet<QByteArray> BigPictureThumbnails::picturePairs(CrawlStore &store)
{
    QSet<QByteArray> pairs;
    for (const PictureWithPair &row : store.picturesWithPairs()) {
        if (isOwnBigPicture(row.pairRow))
            continue;
        const FoundLink pair = decodeLinkRecord(row.pairRow);
        if (isPictureClass(pair.kind))
            pairs.insert(pairAddressOf(pair));
    }
    return pairs;
}

BigPictureThumbnails::BigPictureThumbnails(const Parts &parts)
    : m_(parts)
{ }

void BigPictureThumbnails::reset()
{
    m_loaded = false;
    m_byPicturePair.clear();
    m_byPagePair.clear();
}

void BigPictureThumbnails::load()
{
    m_loaded = true;
    for (const PictureWithPair &row : m_.store.picturesWithPairs()) {
        if (row.picture.ticked != 1 || isOwnBigPicture(row.pairRow))
            continue;
        const FoundLink pair = decodeLinkRecord(row.pairRow);
        (isPictureClass(pair.kind) ? m_byPicturePair : m_byPagePair)[pairAddressOf(pair)].append(row.picture);
    }
}

void BigPictureThumbnails::bigPictureKept(const QByteArray &address, const QByteArray &referrer, bool duplicate)
{
    if (m_.state.searchMode != SearchKind::BigPictures)
        return;
    if (!m_loaded)
        load();
    // Its own pair, or the page its pair led to (extended depth), or a pair
    // spelt as a picture that answered with the page it was found on.
    const QList<PictureRecord> linkedIt = m_byPicturePair.take(canonicalUrl(address));
    for (const PictureRecord &thumbnail : linkedIt)
        retire(thumbnail, duplicate);
    // A picture a thumbnail links came with the page that thumbnail stood
    // on as its referrer: that page is no page behind another thumbnail (one
    // that links back to its own gallery keeps its place).
    if (linkedIt.isEmpty() && !referrer.isEmpty()) {
        const QByteArray page = canonicalUrl(referrer);
        for (const PictureRecord &thumbnail : m_byPagePair.take(page))
            retire(thumbnail, duplicate);
        for (const PictureRecord &thumbnail : m_byPicturePair.take(page))
            retire(thumbnail, duplicate);
    }
}

void BigPictureThumbnails::retire(const PictureRecord &thumbnail, bool duplicate)
{
    const bool deleted = !duplicate && m_.system.deleteIncludedPictures;
    if (deleted)
        m_.store.deletePicture(thumbnail.id);
    else
        m_.store.setPictureChecked(thumbnail.id, false);
    const QString file = thumbnail.filePath();
    const QString root = m_.parameters.picturesFolder;
    m_.store.afterCommit([this, id = thumbnail.id, deleted, file, root] {
        if (deleted && isBelowPicturesRoot(root, file))
            QFile::remove(file);
        if (onRetired)
            onRetired(id, deleted);
    });
}
