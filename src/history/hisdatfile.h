#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Reading his.dat strictly enough to tell a damaged file, and what takes
// its place: the searches found from their own stores.

struct HisDatEntry
{
    QString name;
    int imageIndex = 0;
};

struct HisDatReading
{
    QList<HisDatEntry> entries;
    // A line pair that no program wrote: an icon line that is no search
    // icon, a name that is not text, a name line missing at the end.
    bool damaged = false;
    // Nothing but blanks (a file cut to nothing by a crash or a full disk).
    bool blank = false;
};

// firstImage, imageCount: the search icons a node may carry.
HisDatReading readHisDat(const QByteArray &text, int firstImage, int imageCount);

// The history icon of the search a store file holds; empty when the file
// is no readable search store.
using StoreImageReader = std::function<std::optional<int>(const QString &storePath)>;

// Every search store of the mysearch folder that reader recognises, as
// history entries named after their files, oldest file first. skip names
// files that are no store whatever they hold.
QList<HisDatEntry> searchesFromStores(const QString &mysearchFolder, const StoreImageReader &reader,
                                      const std::function<bool(const QString &name)> &skip);

// Renames the file to "<name>.damaged-<date>-<time>" beside it (a number
// is added when that name is taken). The new path, or empty when it could
// not be moved.
QString keepFileAside(const QString &path, const QDateTime &now);
