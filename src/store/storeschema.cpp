#include "store/storeschema.h"

#include "store/sqliteerror.h"
#include "store/storecloser.h"
#include "store/storenames.h"

#include <QFile>

#include <string>

using namespace StoreNames;

namespace {
// Marks a file as a search store ("Lumo"), so that any other SQLite file is
// refused instead of being written into.
constexpr qint64 kApplicationId = 0x4c756d6f;
// 2: the waiting tables mark the records whose request runs ("Taken").
// 3: T_Failed keeps the address and the reason of every failure; the
//    waiting tables count the tries of each record ("Tries").
// 4: the picture table keeps the digest of each picture's bytes ("Digest"),
//    and T_Duplicates the pictures not saved again for their bytes.
// 5: T_Failed says how each address ended ("Kind": failed, refused,
//    skipped) and is looked up by address; T_Ledger keeps the tallies no
//    table holds (addresses found, pages read, pictures ever saved).
// 6: a waiting picture keeps the level it would have as a page ("Level"):
//    an address spelt as a picture may answer with one.
constexpr qint64 kSchemaVersion = 6;

// The tables in their order of creation. Every table has an explicit integer
// key: it is the stored order, and unlike SQLite's hidden row id it survives
// a VACUUM. Texts keep the bytes they were given, whatever their length.
constexpr const char *kSchema = storeSql<R"sql(
CREATE TABLE {parameterRecord} (id INTEGER PRIMARY KEY, {parameterText} TEXT NOT NULL);
CREATE TABLE {waitingPages} (id INTEGER PRIMARY KEY, {url} TEXT NOT NULL, {linkRecord} TEXT NOT NULL, {level} INTEGER NOT NULL,
    {taken} INTEGER NOT NULL DEFAULT 0, {tries} INTEGER NOT NULL DEFAULT 0);
CREATE INDEX {waitingPagesByUrl} ON {waitingPages} ({url});
CREATE TABLE {waitingPictures} (id INTEGER PRIMARY KEY, {url} TEXT NOT NULL, {linkRecord} TEXT NOT NULL,
    {taken} INTEGER NOT NULL DEFAULT 0, {tries} INTEGER NOT NULL DEFAULT 0, {level} INTEGER NOT NULL DEFAULT 0);
CREATE INDEX {waitingPicturesByUrl} ON {waitingPictures} ({url});
CREATE TABLE {fetchedPages} (id INTEGER PRIMARY KEY, {url} TEXT NOT NULL);
CREATE INDEX {fetchedPagesByUrl} ON {fetchedPages} ({url});
CREATE TABLE {picturePairs} (id INTEGER PRIMARY KEY, {pairRow} TEXT NOT NULL);
CREATE TABLE {pictures} (id INTEGER PRIMARY KEY, {originalName} TEXT NOT NULL, {webDirectory} TEXT NOT NULL,
    {pictureName} TEXT NOT NULL, {diskDirectory} TEXT NOT NULL, {size} INTEGER NOT NULL, {width} INTEGER NOT NULL,
    {height} INTEGER NOT NULL, {type} INTEGER NOT NULL, {ticked} INTEGER NOT NULL, {digest} BLOB);
)sql">;

// The crawl asks the picture table whether an address was saved and whether
// a file name is taken in a folder, once for every picture it finds. Names
// repeat across a site ("1.jpg" in every folder), so an index of the name
// alone left each question a walk of every picture of that name: the crawl
// slowed as the search grew. These answer from the whole key. Stores of
// earlier versions get them when they are opened.
constexpr const char *kLookupIndexes =
    storeSql<"CREATE INDEX IF NOT EXISTS {picturesByAddress} ON {pictures} ({webDirectory} || {originalName});"
             "CREATE INDEX IF NOT EXISTS {picturesBySavedFile} ON {pictures} ({pictureName}, {diskDirectory});">;

// The first waiting record is read by these, so taking one stays a walk
// of an index however long the tables grow.
constexpr const char *kTriesIndexes =
    storeSql<"CREATE INDEX IF NOT EXISTS {waitingPagesByTries} ON {waitingPages} ({tries}, {url});"
             "CREATE INDEX IF NOT EXISTS {waitingPicturesByTries} ON {waitingPictures} ({tries}, {url});">;

constexpr const char *kFailedTable = storeSql<
    "CREATE TABLE IF NOT EXISTS {addressEnds} (id INTEGER PRIMARY KEY, {url} TEXT NOT NULL, {reason} TEXT NOT NULL,"
    " {endKind} INTEGER NOT NULL DEFAULT 0)">;

// An address listed is not admitted again, so the list is looked up by
// address with every found one. The tallies: 1 addresses found (admitted
// into a waiting table), 2 pages read, 3 pictures saved (a deleted picture
// stays counted: it was found and saved).
constexpr const char *kLedgerSchema =
    storeSql<"CREATE INDEX IF NOT EXISTS {addressEndsByUrl} ON {addressEnds} ({url});"
             "CREATE TABLE IF NOT EXISTS {tallies} (id INTEGER PRIMARY KEY, {tally} INTEGER NOT NULL);">;

// Every saved picture is looked up by its bytes, so the digest is indexed
// (alone: equal digests of other sizes are too rare to be worth a wider
// key in every entry); records without one (saved before digests were
// kept) stay out of it. A duplicate names the picture saved with its bytes
// by key and by file name.
constexpr const char *kDuplicatesSchema =
    storeSql<"CREATE INDEX IF NOT EXISTS {picturesByDigest} ON {pictures} ({digest}) WHERE {digest} IS NOT NULL;"
             "CREATE TABLE IF NOT EXISTS {duplicates} (id INTEGER PRIMARY KEY, {url} TEXT NOT NULL,"
             " {pictureId} INTEGER NOT NULL, {pictureName} TEXT NOT NULL, {pairRow} TEXT NOT NULL);"
             "CREATE INDEX IF NOT EXISTS {duplicatesByUrl} ON {duplicates} ({url});"
             "CREATE INDEX IF NOT EXISTS {duplicatesByPicture} ON {duplicates} ({pictureId});">;

std::string pathText(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

constexpr const char *kStoreFileSuffixes[] = {"", "-wal", "-shm", "-journal"};

void removeStoreFiles(const QString &path)
{
    for (const char *suffix : kStoreFileSuffixes) {
        const QString file = path + QLatin1StringView(suffix);
        if (QFile::exists(file) && !QFile::remove(file))
            throw SqliteError(0, "Cannot replace " + pathText(file));
    }
}

// A damaged file read on would fail somewhere in the middle of a crawl, and
// writing into it could spread the damage: it is refused before any write,
// with SQLite's first finding.
void checkIsWhole(SqliteConnection &connection, const std::string &path)
{
    std::string finding;
    try {
        SqliteStatement check = connection.prepare("PRAGMA quick_check(1)");
        if (check.step())
            finding = check.columnBytes(0).toStdString();
    } catch (const SqliteError &error) {
        finding = error.what();
    }
    if (finding != "ok")
        throw SqliteError(0, path + " is a damaged search store: " + finding);
}

// A store is refused unless it carries our mark and every table and reads
// whole.
void checkIsSearchStore(SqliteConnection &connection)
{
    const std::string path = pathText(connection.path());
    qint64 id = 0;
    try {
        id = connection.queryNumber("PRAGMA application_id");
    } catch (const SqliteError &error) {
        throw SqliteError(error.code(), path + " is not a readable search store: " + error.what());
    }
    if (id != kApplicationId)
        throw SqliteError(0, path + " is not a Lumora search store");
    if (connection.queryNumber("PRAGMA user_version") > kSchemaVersion)
        throw SqliteError(0, path + " was written by a newer version of Lumora");
    const qint64 tables =
        connection.queryNumber(storeSql<"SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN "
                                        "('{parameterRecord}', '{waitingPages}', '{waitingPictures}', '{fetchedPages}',"
                                        " '{picturePairs}', '{pictures}')">);
    if (tables != 6)
        throw SqliteError(0, path + " is a damaged search store: tables are missing");
    checkIsWhole(connection, path);
}

bool hasColumn(SqliteConnection &connection, const StoredName &table, const StoredName &column)
{
    const std::string has = "SELECT count(*) FROM pragma_table_info('" + std::string(table.stored) + "') WHERE name = '"
        + std::string(column.stored) + "'";
    return connection.queryNumber(has.c_str()) != 0;
}

// Each step checks before it adds: a store may already hold what a later
// version brings.
void addColumnIfMissing(SqliteConnection &connection, const StoredName &table, const StoredName &column,
                        const char *type)
{
    if (!hasColumn(connection, table, column))
        connection.exec(
            ("ALTER TABLE " + std::string(table.stored) + " ADD COLUMN " + std::string(column.stored) + " " + type)
                .c_str());
}

// Records taken before were not running then: they all wait.
void upgradeFrom1To2(SqliteConnection &connection)
{
    for (const StoredName &table : {kWaitingPages, kWaitingPictures})
        addColumnIfMissing(connection, table, kTaken, "INTEGER NOT NULL DEFAULT 0");
}

// Why addresses failed before was not kept: the table starts empty.
void upgradeFrom2To3(SqliteConnection &connection)
{
    for (const StoredName &table : {kWaitingPages, kWaitingPictures})
        addColumnIfMissing(connection, table, kTries, "INTEGER NOT NULL DEFAULT 0");
    connection.exec(kTriesIndexes);
    connection.exec(kFailedTable);
}

// Pictures saved before keep no digest: later equal bytes are saved again.
void upgradeFrom3To4(SqliteConnection &connection)
{
    addColumnIfMissing(connection, kPictures, kDigest, "BLOB");
    connection.exec(kDuplicatesSchema);
}

// Failures listed before were failures. What was found before is not known:
// the tallies start from what the tables hold, every fetched page taken for
// a page read.
void upgradeFrom4To5(SqliteConnection &connection)
{
    addColumnIfMissing(connection, kAddressEnds, kEndKind, "INTEGER NOT NULL DEFAULT 0");
    if (connection.queryNumber(storeSql<"SELECT count(*) FROM sqlite_schema WHERE name = '{tallies}'">) != 0)
        return;
    connection.exec(kLedgerSchema);
    connection.exec(storeSql<"INSERT INTO {tallies} (id, {tally}) VALUES"
                             " (2, (SELECT count(*) FROM {fetchedPages})), (3, (SELECT count(*) FROM {pictures})),"
                             " (1, (SELECT count(*) FROM {fetchedPages}) + (SELECT count(*) FROM {pictures})"
                             " + (SELECT count(*) FROM {duplicates}) + (SELECT count(*) FROM {addressEnds})"
                             " + (SELECT count(*) FROM {waitingPages}) + (SELECT count(*) FROM {waitingPictures}))">);
}

// The level of a picture waiting before is not known (0): should it answer
// with a page, that page is read as one at the search's last level.
void upgradeFrom5To6(SqliteConnection &connection)
{
    addColumnIfMissing(connection, kWaitingPictures, kLevel, "INTEGER NOT NULL DEFAULT 0");
}

// The step that brings a store of version `from` to the next one; the last
// step reaches kSchemaVersion.
struct UpgradeStep
{
    qint64 from;
    void (*run)(SqliteConnection &);
};
constexpr UpgradeStep kUpgradeSteps[] = {
    {1, upgradeFrom1To2}, {2, upgradeFrom2To3}, {3, upgradeFrom3To4}, {4, upgradeFrom4To5}, {5, upgradeFrom5To6},
};
constexpr bool stepsClimbOneVersionEach()
{
    for (int i = 0; i < int(std::size(kUpgradeSteps)); ++i) {
        if (kUpgradeSteps[i].from != i + 1)
            return false;
    }
    return std::size(kUpgradeSteps) + 1 == kSchemaVersion;
}
static_assert(stepsClimbOneVersionEach(), "one upgrade step for each version, in order, up to kSchemaVersion");

// A store of an older version climbs every step, all in one transaction: a
// failed step leaves it as it was, and its rows stay as they are. Each step
// adds only what is missing, and all of them run whatever version the store
// records: stores were once written with a version ahead of what they held,
// and climbing only from the recorded version would leave them short.
void upgrade(SqliteConnection &connection)
{
    const qint64 version = connection.queryNumber("PRAGMA user_version");
    if (version >= kSchemaVersion)
        return;
    SqliteSavepoint transaction(connection);
    for (const UpgradeStep &step : kUpgradeSteps)
        step.run(connection);
    connection.exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    transaction.commit();
}

// Each transaction writes every page it changed to the log; most change one
// row and one index entry, so smaller pages mean fewer bytes per operation
// (measured: a third more admitted records per second than with 4 KB).
void choosePageSize(SqliteConnection &connection)
{
    connection.exec("PRAGMA page_size = 2048");
}

// The file is shared the way WAL shares it: one program writes (the search
// lock and the history keep a second from running the same search), and
// readers such as the command line's listings read beside it, each from
// the last commit, without waiting for it or holding it up. (Taking the
// file for one process alone spared each commit group two file locks, but
// locked every listing out while the window had the search open.)
// WAL keeps every committed transaction through a killed process; NORMAL
// syncing loses at most the last transactions on a power cut, never the
// file's consistency. Checkpoints are made much rarer than SQLite's default
// (every 50,000 pages, up to 100 MB of log while a big search runs): each
// one syncs the file, and those syncs were a fifth of the time of admitting
// found records. (An open store's own connection hands them to a thread,
// WalCheckpointer, and keeps this bound only for a thread that falls
// behind.) The log is reused after a checkpoint and removed when the
// store closes. The page cache
// keeps SQLite's default size: a larger one made every small transaction
// slower (its end walks the cache), and the system caches the file anyway.
// A running search groups many statements in one transaction, so SQLite
// keeps an undo record for each statement that may fail half-way; in a
// temporary file those records were most of the process's writes (a
// kilobyte per record, 250,000 writes for a crawl of 11,000 pictures). In
// memory they cost a page copy each and vanish with the statement.
void configure(SqliteConnection &connection)
{
    connection.exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA wal_autocheckpoint = 50000;"
                    " PRAGMA temp_store = MEMORY;");
}
} // namespace

SqliteConnection createStoreFile(const QString &path)
{
    waitForStoreClose(path);
    removeStoreFiles(path);
    SqliteConnection connection(path, SqliteConnection::Mode::Create);
    // A new file is made on the event loop of a starting search, and no
    // sync of its making is worth a wait there. Its switch to the log would
    // sync journal, file and folder (synchronous FULL is SQLite's default),
    // and the schema's commit, the log's first, would sync the log's header
    // and the folder. Neither sync keeps anything from a killed process:
    // the commit is in the system's cache the moment it returns, and a kill
    // before it leaves a file without our mark, which is no store. They
    // matter for a power cut only, and the store's first commits are not
    // synced either (NORMAL): a power cut before the first checkpoint loses
    // the new store whichever way it was made. The store's own commits keep
    // NORMAL, under which a log that starts anew syncs its header again.
    connection.exec("PRAGMA synchronous = OFF");
    choosePageSize(connection);
    configure(connection);
    connection.exec("PRAGMA synchronous = OFF");
    SqliteSavepoint transaction(connection);
    connection.exec(kSchema);
    connection.exec(kTriesIndexes);
    connection.exec(kLookupIndexes);
    connection.exec(kFailedTable);
    connection.exec(kDuplicatesSchema);
    connection.exec(kLedgerSchema);
    connection.exec(storeSql<"INSERT INTO {tallies} (id, {tally}) VALUES (1, 0), (2, 0), (3, 0)">);
    connection.exec(("PRAGMA application_id = " + std::to_string(kApplicationId)
                     + "; PRAGMA user_version = " + std::to_string(kSchemaVersion))
                        .c_str());
    transaction.commit();
    connection.exec("PRAGMA synchronous = NORMAL");
    return connection;
}

SqliteConnection openStoreFile(const QString &path)
{
    waitForStoreClose(path);
    if (!QFile::exists(path))
        throw SqliteError(0, "Cannot open " + pathText(path) + ": the file does not exist");
    SqliteConnection connection(path, SqliteConnection::Mode::OpenExisting);
    checkIsSearchStore(connection);
    configure(connection);
    upgrade(connection);
    connection.exec(kLookupIndexes);
    return connection;
}

SqliteConnection openStoreFileToRead(const QString &path)
{
    waitForStoreClose(path);
    if (!QFile::exists(path))
        throw SqliteError(0, "Cannot open " + pathText(path) + ": the file does not exist");
    SqliteConnection connection(path, SqliteConnection::Mode::ReadOnly);
    checkIsSearchStore(connection);
    if (connection.queryNumber("PRAGMA user_version") < kSchemaVersion)
        throw SqliteError(0,
                          pathText(path)
                              + " was written by an older version of Lumora and can be shown only"
                                " when no search runs");
    connection.exec("PRAGMA temp_store = MEMORY;");
    return connection;
}

void deleteStoreFiles(const QString &path)
{
    waitForStoreClose(path);
    for (const char *suffix : kStoreFileSuffixes)
        QFile::remove(path + QLatin1StringView(suffix));
}
