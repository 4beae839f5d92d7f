#include "store/searchstore.h"

#include "store/sqliteerror.h"
#include "html/urladdress.h"

#include <QFile>

#include <string>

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
constexpr qint64 kSchemaVersion = 5;

// The tables in their order of creation. Every table has an explicit integer
// key: it is the stored order, and unlike SQLite's hidden row id it survives
// a VACUUM. Texts keep the bytes they were given, whatever their length.
constexpr const char *kSchema = R"sql(
CREATE TABLE T_Listboxs (id INTEGER PRIMARY KEY, infos TEXT NOT NULL);
CREATE TABLE T_Listbox1 (id INTEGER PRIMARY KEY, Url TEXT NOT NULL, Str TEXT NOT NULL, Level INTEGER NOT NULL,
    Taken INTEGER NOT NULL DEFAULT 0, Tries INTEGER NOT NULL DEFAULT 0);
CREATE INDEX Listbox1_UrlIndex ON T_Listbox1 (Url);
CREATE TABLE T_Listbox7 (id INTEGER PRIMARY KEY, Url TEXT NOT NULL, Str TEXT NOT NULL,
    Taken INTEGER NOT NULL DEFAULT 0, Tries INTEGER NOT NULL DEFAULT 0);
CREATE INDEX Listbox7_UrlIndex ON T_Listbox7 (Url);
CREATE TABLE T_Listbox9 (id INTEGER PRIMARY KEY, Url TEXT NOT NULL);
CREATE INDEX Listbox9_UrlIndex ON T_Listbox9 (Url);
CREATE TABLE T_Listbox2 (id INTEGER PRIMARY KEY, UrlRef TEXT NOT NULL);
CREATE TABLE T_Listview1 (id INTEGER PRIMARY KEY, OriginalName TEXT NOT NULL, WebDirectory TEXT NOT NULL,
    PictureName TEXT NOT NULL, DiskDirectory TEXT NOT NULL, Size INTEGER NOT NULL, Width INTEGER NOT NULL,
    Height INTEGER NOT NULL, Type INTEGER NOT NULL, Checked INTEGER NOT NULL, Digest BLOB);
)sql";

// The crawl asks the picture table whether an address was saved and whether
// a file name is taken in a folder, once for every picture it finds. Names
// repeat across a site ("1.jpg" in every folder), so an index of the name
// alone left each question a walk of every picture of that name: the crawl
// slowed as the search grew. These answer from the whole key. Stores of
// earlier versions get them when they are opened.
constexpr const char *kLookupIndexes =
    "CREATE INDEX IF NOT EXISTS Listview1_AddressIndex ON T_Listview1 (WebDirectory || OriginalName);"
    "CREATE INDEX IF NOT EXISTS Listview1_SavedFileIndex ON T_Listview1 (PictureName, DiskDirectory);";

// The first waiting record is read by these, so taking one stays a walk
// of an index however long the tables grow.
constexpr const char *kTriesIndexes =
    "CREATE INDEX IF NOT EXISTS Listbox1_TriesIndex ON T_Listbox1 (Tries, Url);"
    "CREATE INDEX IF NOT EXISTS Listbox7_TriesIndex ON T_Listbox7 (Tries, Url);";

constexpr const char *kFailedTable =
    "CREATE TABLE IF NOT EXISTS T_Failed (id INTEGER PRIMARY KEY, Url TEXT NOT NULL, Reason TEXT NOT NULL,"
    " Kind INTEGER NOT NULL DEFAULT 0)";

// An address listed is not admitted again, so the list is looked up by
// address with every found one. The tallies: 1 addresses found (admitted
// into a waiting table), 2 pages read, 3 pictures saved (a deleted picture
// stays counted: it was found and saved).
constexpr const char *kLedgerSchema =
    "CREATE INDEX IF NOT EXISTS Failed_UrlIndex ON T_Failed (Url);"
    "CREATE TABLE IF NOT EXISTS T_Ledger (id INTEGER PRIMARY KEY, Count INTEGER NOT NULL);";
enum Tally : int { TallyFound = 1, TallyPagesRead = 2, TallyPicturesSaved = 3 };

// Every saved picture is looked up by its bytes, so the digest is indexed
// (alone: equal digests of other sizes are too rare to be worth a wider
// key in every entry); records without one (saved before digests were
// kept) stay out of it. A duplicate names the picture saved with its bytes
// by key and by file name.
constexpr const char *kDuplicatesSchema =
    "CREATE INDEX IF NOT EXISTS Listview1_DigestIndex ON T_Listview1 (Digest) WHERE Digest IS NOT NULL;"
    "CREATE TABLE IF NOT EXISTS T_Duplicates (id INTEGER PRIMARY KEY, Url TEXT NOT NULL,"
    " PictureId INTEGER NOT NULL, PictureName TEXT NOT NULL, UrlRef TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS Duplicates_UrlIndex ON T_Duplicates (Url);"
    "CREATE INDEX IF NOT EXISTS Duplicates_PictureIndex ON T_Duplicates (PictureId);";

// The picture table's indexes and the column each orders by. The column
// names are ours; a name from outside only selects an entry here. An index
// is made when the list is first sorted by its column, not with the table:
// keeping all seven while a crawl fills the table was a tenth of its
// processor time, for sorts most searches never see. Stores of earlier
// versions keep what they have.
struct PictureIndex
{
    const char *name;
    const char *column;
};
constexpr PictureIndex kPictureIndexes[] = {
    {"Listview1_OriginalNameIndex", "OriginalName"}, {"Listview1_WebDirectoryIndex", "WebDirectory"},
    {"Listview1_PictureNameIndex", "PictureName"},   {"Listview1_DiskDirectoryIndex", "DiskDirectory"},
    {"Listview1_SizeIndex", "Size"},                 {"Listview1_WidthIndex", "Width"},
    {"Listview1_HeightIndex", "Height"},
};

constexpr const char *kPictureColumns =
    "id, OriginalName, WebDirectory, PictureName, DiskDirectory, Size, Width, Height, Type, Checked";

PictureRecord readPicture(const SqliteStatement &s, int first = 0)
{
    PictureRecord r;
    r.id = s.columnInt64(first);
    r.OriginalName = s.columnBytes(first + 1);
    r.WebDirectory = s.columnBytes(first + 2);
    r.PictureName = s.columnText(first + 3);
    r.DiskDirectory = s.columnText(first + 4);
    r.Size = s.columnInt64(first + 5);
    r.Width = s.columnInt(first + 6);
    r.Height = s.columnInt(first + 7);
    r.Type = UrlClass(s.columnInt(first + 8));
    r.Checked = s.columnInt(first + 9);
    return r;
}

std::string pathText(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

enum Sql : int {
    CountListboxs, CountListbox1, CountListbox7, CountListbox9, CountListbox2, CountListview1,
    EmptyListboxs, EmptyListbox1, EmptyListbox7, EmptyListbox9, EmptyPictures, EmptyPairs,
    AppendPageSql, FirstPageSql, DeletePageSql,
    FirstPageFromSql, FirstPictureFromSql,
    AppendWaitingPictureSql, FirstWaitingPictureSql, DeleteWaitingPictureSql,
    AppendFetchedSql, FindFetchedSql, FindWaitingSql, SavedFromAddressSql,
    AppendParametersSql, FirstParametersSql,
    AppendPictureSql, AppendPairSql, CheckOneSql, CheckAllSql, CheckDirectorySql, DeletePictureSql, DeletePairSql,
    PairAtSql, PicturesWithPairsSql, AnyCheckedSql,
    AppendFailureSql, FailuresSql, ForgetFetchedSql, RetryPageSql, RetryPictureSql,
    PictureNamedSql, TakePageSql, TakePictureSql, ReturnPageSql, ReturnPictureSql, ReturnAllPagesSql, ReturnAllPicturesSql,
    PicturesAfterSql, PictureWithBytesSql, AppendDuplicateSql, DuplicateCountSql, DuplicatesSql, DuplicatePairsSql,
    EmptyDuplicatesSql, AddTallySql, TallySql, FailureCountsSql, ForgetFailureSql, OwnBigPicturesSql, PictureCheckedSql, SqlCount
};

// The keys of pictures whose pair row names a link: its first field is an
// address, not the "dir/*#page" placeholder of a picture outside a link.
#define LINK_PAIRED                                                                                       \
    "SELECT id FROM T_Listbox2 WHERE instr(UrlRef, '|') > 1"                                              \
    " AND instr(substr(UrlRef, 1, instr(UrlRef, '|')), '*#') = 0"

// One entry per statement, at the place of its id: the check below refuses
// a table where an inserted or moved entry would pair an id with another
// statement's text.
struct SqlText
{
    Sql id;
    const char *text;
};
constexpr SqlText kSqlTexts[] = {
    {CountListboxs, "SELECT count(*) FROM T_Listboxs"},
    {CountListbox1, "SELECT count(*) FROM T_Listbox1"},
    {CountListbox7, "SELECT count(*) FROM T_Listbox7"},
    {CountListbox9, "SELECT count(*) FROM T_Listbox9"},
    {CountListbox2, "SELECT count(*) FROM T_Listbox2"},
    {CountListview1, "SELECT count(*) FROM T_Listview1"},
    {EmptyListboxs, "DELETE FROM T_Listboxs"},
    {EmptyListbox1, "DELETE FROM T_Listbox1"},
    {EmptyListbox7, "DELETE FROM T_Listbox7"},
    {EmptyListbox9, "DELETE FROM T_Listbox9"},
    {EmptyPictures, "DELETE FROM T_Listview1"},
    {EmptyPairs, "DELETE FROM T_Listbox2"},
    {AppendPageSql, "INSERT INTO T_Listbox1 (Url, Str, Level) VALUES (?1, ?2, ?3)"},
    {FirstPageSql, "SELECT id, Url, Str, Level, Tries FROM T_Listbox1 WHERE Taken = 0 ORDER BY Tries, Url, id LIMIT 1"},
    {DeletePageSql, "DELETE FROM T_Listbox1 WHERE id = ?1"},
    {FirstPageFromSql,
        "SELECT id, Url, Str, Level, Tries FROM T_Listbox1 WHERE Taken = 0 AND (Tries, Url) >= (?1, ?2)"
        " ORDER BY Tries, Url, id LIMIT 1"},
    {FirstPictureFromSql,
        "SELECT id, Url, Str, Tries FROM T_Listbox7 WHERE Taken = 0 AND (Tries, Url) >= (?1, ?2)"
        " ORDER BY Tries, Url, id LIMIT 1"},
    {AppendWaitingPictureSql, "INSERT INTO T_Listbox7 (Url, Str) VALUES (?1, ?2)"},
    {FirstWaitingPictureSql,
        "SELECT id, Url, Str, Tries FROM T_Listbox7 WHERE Taken = 0 ORDER BY Tries, Url, id LIMIT 1"},
    {DeleteWaitingPictureSql, "DELETE FROM T_Listbox7 WHERE id = ?1"},
    {AppendFetchedSql, "INSERT INTO T_Listbox9 (Url) VALUES (?1)"},
    {FindFetchedSql, "SELECT 1 FROM T_Listbox9 WHERE Url = ?1 LIMIT 1"},
    {FindWaitingSql,
        "SELECT 1 WHERE EXISTS (SELECT 1 FROM T_Listbox1 WHERE Url = ?1)"
        " OR EXISTS (SELECT 1 FROM T_Listbox7 WHERE Url = ?1)"
        " OR EXISTS (SELECT 1 FROM T_Failed WHERE Url = ?1)"},
    // The unary plus keeps a sort index of the name from being chosen.
    {SavedFromAddressSql,
        "SELECT 1 WHERE EXISTS (SELECT 1 FROM T_Listview1"
        " WHERE WebDirectory || OriginalName = ?2 AND +OriginalName = ?1)"
        " OR EXISTS (SELECT 1 FROM T_Duplicates WHERE Url = ?2)"},
    {AppendParametersSql, "INSERT INTO T_Listboxs (infos) VALUES (?1)"},
    {FirstParametersSql, "SELECT infos FROM T_Listboxs ORDER BY id LIMIT 1"},
    {AppendPictureSql,
        "INSERT INTO T_Listview1 (OriginalName, WebDirectory, PictureName, DiskDirectory, Size, Width, Height,"
        " Type, Checked, Digest) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"},
    {AppendPairSql, "INSERT INTO T_Listbox2 (id, UrlRef) VALUES (?1, ?2)"},
    // A tick asks for the big picture behind a thumbnail: a picture whose
    // pair row names no link (IsOwnBigPicture) has none and is never ticked.
    {CheckOneSql, "UPDATE T_Listview1 SET Checked = ?2 WHERE id = ?1 AND (?2 = 0 OR id IN (" LINK_PAIRED "))"},
    {CheckAllSql, "UPDATE T_Listview1 SET Checked = ?1 WHERE ?1 = 0 OR id IN (" LINK_PAIRED ")"},
    {CheckDirectorySql,
        "UPDATE T_Listview1 SET Checked = ?2 WHERE WebDirectory = ?1 AND (?2 = 0 OR id IN (" LINK_PAIRED "))"},
    {DeletePictureSql, "DELETE FROM T_Listview1 WHERE id = ?1"},
    {DeletePairSql, "DELETE FROM T_Listbox2 WHERE id = ?1"},
    {PairAtSql, "SELECT UrlRef FROM T_Listbox2 ORDER BY id LIMIT 1 OFFSET ?1"},
    {PicturesWithPairsSql,
        "SELECT p.id, p.OriginalName, p.WebDirectory, p.PictureName, p.DiskDirectory, p.Size, p.Width, p.Height,"
        " p.Type, p.Checked, b.UrlRef FROM T_Listview1 p LEFT JOIN T_Listbox2 b ON b.id = p.id ORDER BY p.id"},
    {AnyCheckedSql, "SELECT 1 FROM T_Listview1 WHERE Checked = 1 LIMIT 1"},
    {AppendFailureSql, "INSERT INTO T_Failed (Url, Reason, Kind) VALUES (?1, ?2, ?3)"},
    {FailuresSql, "SELECT Url, Reason, Kind FROM T_Failed ORDER BY id"},
    {ForgetFetchedSql, "DELETE FROM T_Listbox9 WHERE Url = ?1"},
    {RetryPageSql, "UPDATE T_Listbox1 SET Tries = Tries + 1 WHERE id = ?1"},
    {RetryPictureSql, "UPDATE T_Listbox7 SET Tries = Tries + 1 WHERE id = ?1"},
    {PictureNamedSql, "SELECT 1 FROM T_Listview1 WHERE PictureName = ?1 AND DiskDirectory = ?2 LIMIT 1"},
    {TakePageSql, "UPDATE T_Listbox1 SET Taken = 1 WHERE id = ?1"},
    {TakePictureSql, "UPDATE T_Listbox7 SET Taken = 1 WHERE id = ?1"},
    {ReturnPageSql, "UPDATE T_Listbox1 SET Taken = 0 WHERE id = ?1"},
    {ReturnPictureSql, "UPDATE T_Listbox7 SET Taken = 0 WHERE id = ?1"},
    {ReturnAllPagesSql, "UPDATE T_Listbox1 SET Taken = 0 WHERE Taken <> 0"},
    {ReturnAllPicturesSql, "UPDATE T_Listbox7 SET Taken = 0 WHERE Taken <> 0"},
    {PicturesAfterSql,
        "SELECT id, OriginalName, WebDirectory, PictureName, DiskDirectory, Size, Width, Height, Type, Checked"
        " FROM T_Listview1 WHERE id > ?1 ORDER BY id LIMIT ?2"},
    {PictureWithBytesSql,
        "SELECT id, OriginalName, WebDirectory, PictureName, DiskDirectory, Size, Width, Height, Type, Checked"
        " FROM T_Listview1 WHERE Digest = ?1 AND Size = ?2 ORDER BY id LIMIT 1"},
    {AppendDuplicateSql, "INSERT INTO T_Duplicates (Url, PictureId, PictureName, UrlRef) VALUES (?1, ?2, ?3, ?4)"},
    {DuplicateCountSql, "SELECT count(*) FROM T_Duplicates"},
    {DuplicatesSql, "SELECT Url, PictureId, PictureName, UrlRef FROM T_Duplicates ORDER BY id"},
    {DuplicatePairsSql, "SELECT UrlRef FROM T_Duplicates WHERE PictureId = ?1 ORDER BY id"},
    {EmptyDuplicatesSql, "DELETE FROM T_Duplicates"},
    {AddTallySql, "UPDATE T_Ledger SET Count = Count + ?2 WHERE id = ?1"},
    {TallySql, "SELECT id, Count FROM T_Ledger"},
    {FailureCountsSql, "SELECT Kind, count(*) FROM T_Failed GROUP BY Kind"},
    {ForgetFailureSql, "DELETE FROM T_Failed WHERE Url = ?1 AND Kind = 0"},
    {OwnBigPicturesSql, "SELECT count(*) FROM T_Listview1 WHERE id NOT IN (" LINK_PAIRED ")"},
    {PictureCheckedSql, "SELECT 1 FROM T_Listview1 WHERE id = ?1 AND Checked = 1"},
};
#undef LINK_PAIRED

constexpr bool eachStatementAtItsId()
{
    for (int i = 0; i < int(std::size(kSqlTexts)); ++i) {
        if (kSqlTexts[i].id != i)
            return false;
    }
    return std::size(kSqlTexts) == SqlCount;
}
static_assert(eachStatementAtItsId(), "kSqlTexts lists every statement once, in the order of Sql");

// The count statements follow the order of StoreTable.
int countOf(StoreTable table)
{
    return CountListboxs + int(table);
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
    const qint64 tables = connection.queryNumber(
        "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN "
        "('T_Listboxs', 'T_Listbox1', 'T_Listbox7', 'T_Listbox9', 'T_Listbox2', 'T_Listview1')");
    if (tables != 6)
        throw SqliteError(0, path + " is a damaged search store: tables are missing");
    checkIsWhole(connection, path);
}

bool hasColumn(SqliteConnection &connection, const char *table, const char *column)
{
    const std::string has = std::string("SELECT count(*) FROM pragma_table_info('") + table + "') WHERE name = '"
                            + column + "'";
    return connection.queryNumber(has.c_str()) != 0;
}

// Each step checks before it adds: a store may already hold what a later
// version brings.
void addColumnIfMissing(SqliteConnection &connection, const char *table, const char *column, const char *type)
{
    if (!hasColumn(connection, table, column))
        connection.exec((std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + type).c_str());
}

// Records taken before were not running then: they all wait.
void upgradeFrom1To2(SqliteConnection &connection)
{
    for (const char *table : {"T_Listbox1", "T_Listbox7"})
        addColumnIfMissing(connection, table, "Taken", "INTEGER NOT NULL DEFAULT 0");
}

// Why addresses failed before was not kept: the table starts empty.
void upgradeFrom2To3(SqliteConnection &connection)
{
    for (const char *table : {"T_Listbox1", "T_Listbox7"})
        addColumnIfMissing(connection, table, "Tries", "INTEGER NOT NULL DEFAULT 0");
    connection.exec(kTriesIndexes);
    connection.exec(kFailedTable);
}

// Pictures saved before keep no digest: later equal bytes are saved again.
void upgradeFrom3To4(SqliteConnection &connection)
{
    addColumnIfMissing(connection, "T_Listview1", "Digest", "BLOB");
    connection.exec(kDuplicatesSchema);
}

// Failures listed before were failures. What was found before is not known:
// the tallies start from what the tables hold, every fetched page taken for
// a page read.
void upgradeFrom4To5(SqliteConnection &connection)
{
    addColumnIfMissing(connection, "T_Failed", "Kind", "INTEGER NOT NULL DEFAULT 0");
    if (connection.queryNumber("SELECT count(*) FROM sqlite_schema WHERE name = 'T_Ledger'") != 0)
        return;
    connection.exec(kLedgerSchema);
    connection.exec("INSERT INTO T_Ledger (id, Count) VALUES"
                    " (2, (SELECT count(*) FROM T_Listbox9)), (3, (SELECT count(*) FROM T_Listview1)),"
                    " (1, (SELECT count(*) FROM T_Listbox9) + (SELECT count(*) FROM T_Listview1)"
                    " + (SELECT count(*) FROM T_Duplicates) + (SELECT count(*) FROM T_Failed)"
                    " + (SELECT count(*) FROM T_Listbox1) + (SELECT count(*) FROM T_Listbox7))");
}

// The step that brings a store of version `from` to the next one; the last
// step reaches kSchemaVersion.
struct UpgradeStep
{
    qint64 from;
    void (*run)(SqliteConnection &);
};
constexpr UpgradeStep kUpgradeSteps[] = {
    {1, upgradeFrom1To2},
    {2, upgradeFrom2To3},
    {3, upgradeFrom3To4},
    {4, upgradeFrom4To5},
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

// One process works on a store at a time. Taking the file for ourselves
// before its first read keeps the log index in memory (no "-shm" file) and
// spares every transaction its file locking.
void lockForUs(SqliteConnection &connection)
{
    connection.exec("PRAGMA locking_mode = EXCLUSIVE");
}

// Each transaction writes every page it changed to the log; most change one
// row and one index entry, so smaller pages mean fewer bytes per operation
// (measured: a third more admitted records per second than with 4 KB).
void choosePageSize(SqliteConnection &connection)
{
    connection.exec("PRAGMA page_size = 2048");
}

// WAL keeps every committed transaction through a killed process; NORMAL
// syncing loses at most the last transactions on a power cut, never the
// file's consistency. Checkpoints are made much rarer than SQLite's default
// (every 50,000 pages, up to 100 MB of log while a big search runs): each
// one syncs the file, and those syncs were a fifth of the time of admitting
// found records. The log is reused after a checkpoint and removed when the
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

SearchStore::SearchStore(QObject *parent)
    : QObject(parent)
    , m_group(m_connection, [this] { m_counts.fill(-1); })
    , m_statements(SqlCount)
{
    connect(&m_group, &GroupCommit::failed, this, &SearchStore::groupCommitFailed);
}

void SearchStore::setGroupCommitDelay(int milliseconds)
{
    m_group.setDelay(milliseconds);
}

void SearchStore::commitGroup()
{
    m_group.commit();
}

void SearchStore::afterCommit(std::function<void()> action)
{
    m_group.afterCommit(std::move(action));
}

void SearchStore::announceAfterCommit(std::function<void()> action)
{
    m_group.announceAfterCommit(std::move(action));
}

SearchStore::~SearchStore()
{
    CloseSearchStore();
}

QString SearchStore::StorePath(const QString &mysearchFolder, const QString &searchName)
{
    return mysearchFolder + searchName + QStringLiteral(".dat");
}

void SearchStore::DeleteSearchStoreFile(const QString &path)
{
    for (const char *suffix : kStoreFileSuffixes)
        QFile::remove(path + QLatin1StringView(suffix));
}

void SearchStore::dropStatements()
{
    m_counts.fill(-1);
    for (auto &statement : m_statements)
        statement.reset();
    m_pictureAt = SqliteStatement();
}

void SearchStore::CloseSearchStore()
{
    if (m_connection.isOpen())
        m_group.commitReportingFailure();
    dropStatements();
    m_connection.close();
    m_pictureOrder.clear();
}

void SearchStore::CreateSearchStore(const QString &path)
{
    CloseSearchStore();
    removeStoreFiles(path);
    SqliteConnection connection(path, SqliteConnection::Mode::Create);
    lockForUs(connection);
    choosePageSize(connection);
    configure(connection);
    {
        SqliteSavepoint transaction(connection);
        connection.exec(kSchema);
        connection.exec(kTriesIndexes);
        connection.exec(kLookupIndexes);
        connection.exec(kFailedTable);
        connection.exec(kDuplicatesSchema);
        connection.exec(kLedgerSchema);
        connection.exec("INSERT INTO T_Ledger (id, Count) VALUES (1, 0), (2, 0), (3, 0)");
        connection.exec(("PRAGMA application_id = " + std::to_string(kApplicationId)
                         + "; PRAGMA user_version = " + std::to_string(kSchemaVersion))
                            .c_str());
        transaction.commit();
    }
    m_connection = std::move(connection);
    Q_EMIT storeOpened();
}

void SearchStore::OpenSearchStore(const QString &path)
{
    CloseSearchStore();
    if (!QFile::exists(path))
        throw SqliteError(0, "Cannot open " + pathText(path) + ": the file does not exist");
    SqliteConnection connection(path, SqliteConnection::Mode::OpenExisting);
    lockForUs(connection);
    checkIsSearchStore(connection);
    configure(connection);
    upgrade(connection);
    connection.exec(kLookupIndexes);
    m_connection = std::move(connection);
    Q_EMIT storeOpened();
}

SqliteConnection &SearchStore::connection()
{
    if (!m_connection.isOpen())
        throw SqliteError(0, "No search store is open");
    m_group.join();
    return m_connection;
}

SqliteStatement &SearchStore::statement(int sql)
{
    if (m_group.delay() > 0)
        m_group.join();
    auto &slot = m_statements[sql];
    if (!slot)
        slot = std::make_unique<SqliteStatement>(connection().prepare(kSqlTexts[sql].text));
    return *slot;
}

void SearchStore::EmptyTable(StoreTable table)
{
    switch (table) {
    case StoreTable::T_Listboxs: statement(EmptyListboxs).run(); break;
    // Addresses set aside unfetched (a big-pictures run starts its own)
    // leave the ledger with their table: they were found for nothing.
    case StoreTable::T_Listbox1:
    case StoreTable::T_Listbox7: {
        SqliteSavepoint transaction(connection());
        statement(table == StoreTable::T_Listbox1 ? EmptyListbox1 : EmptyListbox7).run();
        statement(AddTallySql).bind(1, int(TallyFound)).bind(2, -m_connection.changes()).run();
        transaction.commit();
        break;
    }
    case StoreTable::T_Listbox9: statement(EmptyListbox9).run(); break;
    case StoreTable::T_Listbox2:
    case StoreTable::T_Listview1: {
        SqliteSavepoint transaction(connection());
        statement(EmptyPictures).run();
        statement(EmptyPairs).run();
        statement(EmptyDuplicatesSql).run();
        transaction.commit();
        emptied(StoreTable::T_Listbox2);
        emptied(StoreTable::T_Listview1);
        return;
    }
    }
    emptied(table);
}

qint64 SearchStore::RecordCount(StoreTable table)
{
    if (!isOpen())
        return 0;
    if (m_countsRollbacks != m_connection.rollbacks()) {
        m_counts.fill(-1);
        m_countsRollbacks = m_connection.rollbacks();
    }
    qint64 &count = m_counts[size_t(table)];
    if (count < 0) {
        SqliteStatement &s = statement(countOf(table));
        StatementReset reset(s);
        count = s.step() ? s.columnInt64(0) : 0;
    }
    return count;
}

void SearchStore::added(StoreTable table)
{
    if (qint64 &count = m_counts[size_t(table)]; count >= 0)
        count += m_connection.changes();
}

void SearchStore::removed(StoreTable table)
{
    if (qint64 &count = m_counts[size_t(table)]; count >= 0)
        count -= m_connection.changes();
}

void SearchStore::emptied(StoreTable table)
{
    m_counts[size_t(table)] = 0;
}

qint64 SearchStore::AppendWaitingPage(const QByteArray &url, const QByteArray &str, int level)
{
    SqliteSavepoint transaction(connection());
    statement(AppendPageSql).bind(1, url).bind(2, str).bind(3, level).run();
    const qint64 id = m_connection.lastInsertRowId();
    statement(AddTallySql).bind(1, int(TallyFound)).bind(2, 1).run();
    transaction.commit();
    added(StoreTable::T_Listbox1);
    return id;
}

std::optional<WaitingPage> SearchStore::FirstWaitingPage()
{
    SqliteStatement &s = statement(FirstPageSql);
    StatementReset reset(s);
    if (!s.step())
        return std::nullopt;
    WaitingPage page{s.columnInt64(0), s.columnBytes(1), s.columnBytes(2), s.columnInt(3)};
    page.Tries = s.columnInt(4);
    return page;
}

void SearchStore::DeleteWaitingPage(qint64 id)
{
    statement(DeletePageSql).bind(1, id).run();
    if (m_connection.changes() > 0)
        removed(StoreTable::T_Listbox1);
}

std::optional<WaitingPage> SearchStore::TakeFirstWaitingPage()
{
    SqliteSavepoint transaction(connection());
    auto page = FirstWaitingPage();
    if (page)
        DeleteWaitingPage(page->id);
    transaction.commit();
    return page;
}

void SearchStore::AppendWaitingPicture(const QByteArray &url, const QByteArray &str)
{
    SqliteSavepoint transaction(connection());
    statement(AppendWaitingPictureSql).bind(1, url).bind(2, str).run();
    statement(AddTallySql).bind(1, int(TallyFound)).bind(2, 1).run();
    transaction.commit();
    added(StoreTable::T_Listbox7);
}

std::optional<WaitingPicture> SearchStore::FirstWaitingPicture()
{
    SqliteStatement &s = statement(FirstWaitingPictureSql);
    StatementReset reset(s);
    if (!s.step())
        return std::nullopt;
    WaitingPicture picture{s.columnInt64(0), s.columnBytes(1), s.columnBytes(2)};
    picture.Tries = s.columnInt(3);
    return picture;
}

void SearchStore::DeleteWaitingPicture(qint64 id)
{
    statement(DeleteWaitingPictureSql).bind(1, id).run();
    if (m_connection.changes() > 0)
        removed(StoreTable::T_Listbox7);
}

std::optional<WaitingPicture> SearchStore::TakeFirstWaitingPicture()
{
    SqliteSavepoint transaction(connection());
    auto picture = FirstWaitingPicture();
    if (picture)
        DeleteWaitingPicture(picture->id);
    transaction.commit();
    return picture;
}

bool SearchStore::PictureNamed(const QString &diskDirectory, const QString &pictureName)
{
    if (!isOpen())
        return false;
    try {
        SqliteStatement &s = statement(PictureNamedSql);
        StatementReset reset(s);
        return s.bind(1, pictureName).bind(2, diskDirectory).step();
    } catch (const SqliteError &) {
        return false;
    }
}

void SearchStore::TakeWaitingPage(qint64 id)
{
    statement(TakePageSql).bind(1, id).run();
}

void SearchStore::TakeWaitingPicture(qint64 id)
{
    statement(TakePictureSql).bind(1, id).run();
}

void SearchStore::ReturnWaitingPage(qint64 id)
{
    statement(ReturnPageSql).bind(1, id).run();
}

void SearchStore::ReturnWaitingPicture(qint64 id)
{
    statement(ReturnPictureSql).bind(1, id).run();
}

void SearchStore::ReturnAllTaken()
{
    SqliteSavepoint transaction(connection());
    statement(ReturnAllPagesSql).run();
    statement(ReturnAllPicturesSql).run();
    transaction.commit();
}

void SearchStore::AppendFetchedPage(const QByteArray &url)
{
    statement(AppendFetchedSql).bind(1, url).run();
    added(StoreTable::T_Listbox9);
}

bool SearchStore::lookup(int sql, const QByteArray &address)
{
    if (!isOpen())
        return false;
    try {
        SqliteStatement &s = statement(sql);
        StatementReset reset(s);
        return s.bind(1, address).step();
    } catch (const SqliteError &) {
        return false;
    }
}

bool SearchStore::HasCheckedPicture()
{
    SqliteStatement &s = statement(AnyCheckedSql);
    StatementReset reset(s);
    return s.step();
}

bool SearchStore::PageFetched(const QByteArray &address)
{
    return lookup(FindFetchedSql, address);
}

bool SearchStore::IsWaitingOrListed(const QByteArray &address)
{
    return lookup(FindWaitingSql, address);
}

bool SearchStore::PictureSaved(const QByteArray &address)
{
    if (!isOpen())
        return false;
    try {
        SqliteStatement &s = statement(SavedFromAddressSql);
        StatementReset reset(s);
        return s.bind(1, OriginalNameOf(address)).bind(2, address).step();
    } catch (const SqliteError &) {
        return false;
    }
}

void SearchStore::SaveParameterRecord(const QByteArray &text)
{
    // Old and new record change places in one transaction: a crash leaves
    // either of them, never none and never two.
    SqliteSavepoint transaction(connection());
    statement(EmptyListboxs).run();
    statement(AppendParametersSql).bind(1, text).run();
    transaction.commit();
    m_counts[size_t(StoreTable::T_Listboxs)] = 1;
}

std::optional<QByteArray> SearchStore::LoadParameterRecord()
{
    SqliteStatement &s = statement(FirstParametersSql);
    StatementReset reset(s);
    if (!s.step())
        return std::nullopt;
    return s.columnBytes(0);
}

qint64 SearchStore::AppendPicture(const PictureRecord &r, const QByteArray &urlRef, qint64 fetchedWaitingPicture)
{
    SqliteSavepoint transaction(connection());
    if (fetchedWaitingPicture > 0) {
        statement(DeleteWaitingPictureSql).bind(1, fetchedWaitingPicture).run();
        if (m_connection.changes() > 0)
            removed(StoreTable::T_Listbox7);
    }
    statement(AppendPictureSql)
        .bind(1, r.OriginalName)
        .bind(2, r.WebDirectory)
        .bind(3, r.PictureName)
        .bind(4, r.DiskDirectory)
        .bind(5, r.Size)
        .bind(6, r.Width)
        .bind(7, r.Height)
        .bind(8, int(r.Type))
        .bind(9, r.Checked)
        .bindBlob(10, r.Digest)
        .run();
    added(StoreTable::T_Listview1);
    const qint64 id = m_connection.lastInsertRowId();
    // The pair row shares its picture's key, so deleting a picture can take
    // its pair with it and position n stays the same in both tables.
    statement(AppendPairSql).bind(1, id).bind(2, urlRef).run();
    added(StoreTable::T_Listbox2);
    statement(AddTallySql).bind(1, int(TallyPicturesSaved)).bind(2, 1).run();
    transaction.commit();
    return id;
}

void SearchStore::SetPictureOrder(const QString &indexName)
{
    m_pictureOrder.clear();
    for (const PictureIndex &index : kPictureIndexes) {
        if (indexName != QLatin1StringView(index.name))
            continue;
        m_pictureOrder = indexName;
        // Without its index the order is still right, only each page is
        // sorted anew: a store that cannot take the index (a full disk)
        // still sorts.
        try {
            connection().exec(
                (std::string("CREATE INDEX IF NOT EXISTS ") + index.name + " ON T_Listview1 (" + index.column + ")")
                    .c_str());
        } catch (const SqliteError &) {
        }
    }
    m_pictureAt = SqliteStatement();
}

std::optional<PictureRecord> SearchStore::PictureAt(qint64 k)
{
    const QList<PictureRecord> page = PicturePage(k, 1);
    if (page.isEmpty())
        return std::nullopt;
    return page.first();
}

QList<PictureRecord> SearchStore::PicturePage(qint64 first, int count)
{
    QList<PictureRecord> page;
    if (first < 0 || count <= 0)
        return page;
    if (!m_pictureAt.isValid()) {
        const char *column = "id";
        for (const PictureIndex &index : kPictureIndexes)
            if (m_pictureOrder == QLatin1StringView(index.name))
                column = index.column;
        const std::string sql = std::string("SELECT ") + kPictureColumns + " FROM T_Listview1 ORDER BY " + column
                                + ", id LIMIT ?2 OFFSET ?1";
        m_pictureAt = connection().prepare(QByteArrayView(sql.data(), qsizetype(sql.size())));
    }
    StatementReset reset(m_pictureAt);
    m_pictureAt.bind(1, first).bind(2, count);
    while (m_pictureAt.step())
        page.append(readPicture(m_pictureAt));
    return page;
}

QList<PictureRecord> SearchStore::PicturesAfter(qint64 id, int count)
{
    QList<PictureRecord> pictures;
    if (count <= 0)
        return pictures;
    SqliteStatement &s = statement(PicturesAfterSql);
    StatementReset reset(s);
    s.bind(1, id).bind(2, count);
    while (s.step())
        pictures.append(readPicture(s));
    return pictures;
}

void SearchStore::SetPictureChecked(qint64 id, bool checked)
{
    statement(CheckOneSql).bind(1, id).bind(2, checked ? 1 : 0).run();
}

qint64 SearchStore::OwnBigPictureCount()
{
    SqliteStatement &s = statement(OwnBigPicturesSql);
    StatementReset reset(s);
    return s.step() ? s.columnInt64(0) : 0;
}

bool SearchStore::PictureChecked(qint64 id)
{
    SqliteStatement &s = statement(PictureCheckedSql);
    StatementReset reset(s);
    return s.bind(1, id).step();
}

void SearchStore::SetAllPicturesChecked(bool checked)
{
    statement(CheckAllSql).bind(1, checked ? 1 : 0).run();
}

void SearchStore::SetPicturesCheckedInDirectory(const QByteArray &webDirectory, bool checked)
{
    statement(CheckDirectorySql).bind(1, webDirectory).bind(2, checked ? 1 : 0).run();
}

void SearchStore::DeletePicture(qint64 id)
{
    SqliteSavepoint transaction(connection());
    statement(DeletePictureSql).bind(1, id).run();
    removed(StoreTable::T_Listview1);
    statement(DeletePairSql).bind(1, id).run();
    removed(StoreTable::T_Listbox2);
    transaction.commit();
}

std::optional<QByteArray> SearchStore::PairAt(qint64 n)
{
    if (n < 0)
        return std::nullopt;
    SqliteStatement &s = statement(PairAtSql);
    StatementReset reset(s);
    if (!s.bind(1, n).step())
        return std::nullopt;
    return s.columnBytes(0);
}

QList<PictureWithPair> SearchStore::PicturesWithPairs()
{
    QList<PictureWithPair> all;
    SqliteStatement &s = statement(PicturesWithPairsSql);
    StatementReset reset(s);
    while (s.step())
        all.append(PictureWithPair{readPicture(s), s.columnBytes(10)});
    return all;
}

SearchStore::Batch::Batch(SearchStore &store)
    : m_savepoint(store.connection())
{
}

void SearchStore::Batch::commit()
{
    m_savepoint.commit();
}

void SearchStore::AppendFailure(const QByteArray &url, const QString &reason, AddressEnd kind)
{
    statement(AppendFailureSql).bind(1, url).bind(2, reason).bind(3, int(kind)).run();
}

QList<FailedAddress> SearchStore::Failures()
{
    QList<FailedAddress> failures;
    SqliteStatement &s = statement(FailuresSql);
    StatementReset reset(s);
    while (s.step()) {
        const int kind = s.columnInt(2);
        failures.append({s.columnBytes(0), s.columnText(1),
                         kind == int(AddressEnd::RefusedBySize)     ? AddressEnd::RefusedBySize
                         : kind == int(AddressEnd::SkippedByRobots) ? AddressEnd::SkippedByRobots
                                                                     : AddressEnd::Failed});
    }
    return failures;
}

bool SearchStore::ForgetFailure(const QByteArray &url)
{
    SqliteSavepoint transaction(connection());
    statement(ForgetFailureSql).bind(1, url).run();
    const bool had = m_connection.changes() > 0;
    if (had)
        statement(AddTallySql).bind(1, int(TallyFound)).bind(2, -1).run();
    transaction.commit();
    return had;
}

void SearchStore::RecordPageRead()
{
    statement(AddTallySql).bind(1, int(TallyPagesRead)).bind(2, 1).run();
}

LedgerFigures SearchStore::Ledger()
{
    LedgerFigures figures;
    if (!isOpen())
        return figures;
    {
        SqliteStatement &s = statement(TallySql);
        StatementReset reset(s);
        while (s.step()) {
            switch (s.columnInt(0)) {
            case TallyFound: figures.found = s.columnInt64(1); break;
            case TallyPagesRead: figures.pagesRead = s.columnInt64(1); break;
            case TallyPicturesSaved: figures.picturesSaved = s.columnInt64(1); break;
            }
        }
    }
    {
        SqliteStatement &s = statement(FailureCountsSql);
        StatementReset reset(s);
        while (s.step()) {
            const qint64 count = s.columnInt64(1);
            switch (s.columnInt(0)) {
            case int(AddressEnd::RefusedBySize): figures.refusedBySize += count; break;
            case int(AddressEnd::SkippedByRobots): figures.skippedByRobots += count; break;
            default: figures.failed += count; break;
            }
        }
    }
    figures.duplicates = DuplicateCount();
    figures.pagesWaiting = WaitingPageCount();
    figures.picturesWaiting = WaitingPictureCount();
    return figures;
}

std::optional<WaitingPage> SearchStore::FirstWaitingPageFrom(int tries, const QByteArray &url)
{
    SqliteStatement &s = statement(FirstPageFromSql);
    StatementReset reset(s);
    s.bind(1, tries).bind(2, url);
    if (!s.step())
        return std::nullopt;
    WaitingPage page{s.columnInt64(0), s.columnBytes(1), s.columnBytes(2), s.columnInt(3)};
    page.Tries = s.columnInt(4);
    return page;
}

std::optional<WaitingPicture> SearchStore::FirstWaitingPictureFrom(int tries, const QByteArray &url)
{
    SqliteStatement &s = statement(FirstPictureFromSql);
    StatementReset reset(s);
    s.bind(1, tries).bind(2, url);
    if (!s.step())
        return std::nullopt;
    WaitingPicture picture{s.columnInt64(0), s.columnBytes(1), s.columnBytes(2)};
    picture.Tries = s.columnInt(3);
    return picture;
}

void SearchStore::ForgetFetchedPage(const QByteArray &url)
{
    statement(ForgetFetchedSql).bind(1, url).run();
    removed(StoreTable::T_Listbox9);
}

void SearchStore::RetryWaitingPage(qint64 id)
{
    statement(RetryPageSql).bind(1, id).run();
}

void SearchStore::RetryWaitingPicture(qint64 id)
{
    statement(RetryPictureSql).bind(1, id).run();
}

std::optional<PictureRecord> SearchStore::PictureWithBytes(const QByteArray &digest, qint64 size)
{
    if (!isOpen() || digest.isEmpty())
        return std::nullopt;
    try {
        SqliteStatement &s = statement(PictureWithBytesSql);
        StatementReset reset(s);
        if (!s.bindBlob(1, digest).bind(2, size).step())
            return std::nullopt;
        return readPicture(s);
    } catch (const SqliteError &) {
        return std::nullopt;
    }
}

void SearchStore::AppendDuplicate(const QByteArray &url, const PictureRecord &saved, const QByteArray &urlRef,
                                  qint64 fetchedWaitingPicture)
{
    SqliteSavepoint transaction(connection());
    if (fetchedWaitingPicture > 0) {
        statement(DeleteWaitingPictureSql).bind(1, fetchedWaitingPicture).run();
        if (m_connection.changes() > 0)
            removed(StoreTable::T_Listbox7);
    }
    statement(AppendDuplicateSql).bind(1, url).bind(2, saved.id).bind(3, saved.PictureName).bind(4, urlRef).run();
    transaction.commit();
}

qint64 SearchStore::DuplicateCount()
{
    if (!isOpen())
        return 0;
    SqliteStatement &s = statement(DuplicateCountSql);
    StatementReset reset(s);
    return s.step() ? s.columnInt64(0) : 0;
}

QList<QByteArray> SearchStore::DuplicatePairsOf(qint64 pictureId)
{
    QList<QByteArray> pairs;
    SqliteStatement &s = statement(DuplicatePairsSql);
    StatementReset reset(s);
    s.bind(1, pictureId);
    while (s.step())
        pairs.append(s.columnBytes(0));
    return pairs;
}

QList<DuplicatePicture> SearchStore::Duplicates()
{
    QList<DuplicatePicture> duplicates;
    SqliteStatement &s = statement(DuplicatesSql);
    StatementReset reset(s);
    while (s.step())
        duplicates.append({s.columnBytes(0), s.columnInt64(1), s.columnText(2), s.columnBytes(3)});
    return duplicates;
}
