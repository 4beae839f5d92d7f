#pragma once

#include "pictures/picturerecord.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>

#include <functional>

class CrawlStore;
struct CrawlState;
struct SearchParameters;
struct SystemSettings;

// The thumbnails a big-pictures run replaces. A ticked thumbnail makes way
// only once its big picture is kept: its tick goes in the commit group of
// that picture, its record too when thumbnails are deleted (isdeletepic),
// and its file after that commit, so a kill in between loses nothing. A big
// picture that fails or is refused leaves its thumbnail ticked, and the
// next run asks for it again.
class BigPictureThumbnails
{
public:
    struct Parts
    {
        const CrawlState &state;
        CrawlStore &store;
        const SearchParameters &parameters;
        const SystemSettings &system;
    };

    // One address a big-pictures run queues: the pair of a ticked
    // thumbnail, or of a duplicate shown by one.
    struct Pair
    {
        QByteArray address;
        QByteArray urlRef;
        bool picture = false;
    };
    // What a run would fetch for the ticked thumbnails of the store: a pair
    // that leads to a page only with an extended depth, none for a picture
    // that is its own big picture.
    static QList<Pair> pairsToFetch(CrawlStore &store, int extendedLevel);
    // The big pictures the search's thumbnails link, ticked or not: on a
    // page behind one thumbnail they are the others', not its own.
    static QSet<QByteArray> picturePairs(CrawlStore &store);

    explicit BigPictureThumbnails(const Parts &parts);

    // A run starts or continues: the ticked thumbnails are read again when
    // the first big picture is kept.
    void reset();
    // A picture of a big-pictures run was recorded in the open commit group,
    // fetched from address on the page referrer: the thumbnail paired with
    // either goes. A duplicate (its bytes kept under another record) only
    // loses its tick: the thumbnail may be that record.
    void bigPictureKept(const QByteArray &address, const QByteArray &referrer, bool duplicate);

    // After the commit: the thumbnail's row changed (deleted, or unticked).
    std::function<void(qint64 id, bool deleted)> onRetired;

private:
    void load();
    void retire(const PictureRecord &thumbnail, bool duplicate);

    Parts m_;
    bool m_loaded = false;
    // Keyed by the pair's address: the big picture itself, or the page
    // it was found on.
    QHash<QByteArray, QList<PictureRecord>> m_byPicturePair;
    QHash<QByteArray, QList<PictureRecord>> m_byPagePair;
};
