/*
 * Holds the text of every SQL statement the store runs, in one constexpr table indexed by Sql id,
 * each text built by storeSql from a string whose braced names stand for the table and column
 * names it fills in. sqlText reads an entry by its id. A static_assert refuses a table whose
 * entries are out of the enum's order or differ in number from SqlCount. countStatementOf counts
 * on the six count statements leading the table. readPictureRow reads the ten picture columns in
 * the order kPictureColumns lists them, which the picture-selecting statements repeat.
 */
#include "store/storestatements.h"

#include "store/storenames.h"

#include <iterator>

// The ten picture columns in the order readPictureRow expects: id first, ticked last.
// PicturesAfterSql and PictureWithBytesSql select the same list spelled out. PicturesWithPairsSql
// selects it with a "p." prefix, followed by the pair row as column 10.
const char *const kPictureColumns = storeSql<
    "id, {originalName}, {webDirectory}, {pictureName}, {diskDirectory}, {size}, {width}, {height}, {type}, {ticked}">;

// Reads ten consecutive columns starting at first, so the statement must select them in the
// kPictureColumns order from that column on. For example, PicturesWithPairsSql reads with first =
// 0, leaving column 10 (the pair row) to its caller. The type column is stored as an integer and
// cast straight to UrlClass.
PictureRecord readPictureRow(const SqliteStatement &s, int first)
{
    PictureRecord r;
    r.id = s.columnInt64(first);
    r.originalName = s.columnBytes(first + 1);
    r.webDirectory = s.columnBytes(first + 2);
    r.pictureName = s.columnText(first + 3);
    r.diskDirectory = s.columnText(first + 4);
    r.size = s.columnInt64(first + 5);
    r.width = s.columnInt(first + 6);
    r.height = s.columnInt(first + 7);
    r.type = UrlClass(s.columnInt(first + 8));
    r.ticked = s.columnInt(first + 9);
    return r;
}

namespace {
// The keys of pictures whose pair row names a link: its first field is an
// address, not the "dir/*#page" placeholder of a picture outside a link.
#define LINK_PAIRED                                                                                                    \
    "SELECT id FROM {picturePairs} WHERE instr({pairRow}, '|') > 1"                                                    \
    " AND instr(substr({pairRow}, 1, instr({pairRow}, '|')), '*#') = 0"

// One entry per statement, at the place of its id: the check below refuses
// a table where an inserted or moved entry would pair an id with another
// statement's text.
struct SqlText
{
    // The enum value this entry must carry, equal to its index in kSqlTexts.
    Sql id;
    // The finished statement text from storeSql, with its names already filled in.
    const char *text;
};
constexpr SqlText kSqlTexts[] = {
    {CountParameterRecord, storeSql<"SELECT count(*) FROM {parameterRecord}">},
    {CountWaitingPages, storeSql<"SELECT count(*) FROM {waitingPages}">},
    {CountWaitingPictures, storeSql<"SELECT count(*) FROM {waitingPictures}">},
    {CountFetchedPages, storeSql<"SELECT count(*) FROM {fetchedPages}">},
    {CountPicturePairs, storeSql<"SELECT count(*) FROM {picturePairs}">},
    {CountPictures, storeSql<"SELECT count(*) FROM {pictures}">},
    {EmptyParameterRecord, storeSql<"DELETE FROM {parameterRecord}">},
    {EmptyWaitingPages, storeSql<"DELETE FROM {waitingPages}">},
    {EmptyWaitingPictures, storeSql<"DELETE FROM {waitingPictures}">},
    {EmptyFetchedPages, storeSql<"DELETE FROM {fetchedPages}">},
    {EmptyPictures, storeSql<"DELETE FROM {pictures}">},
    {EmptyPicturePairs, storeSql<"DELETE FROM {picturePairs}">},
    {AppendPageSql, storeSql<"INSERT INTO {waitingPages} ({url}, {linkRecord}, {level}) VALUES (?1, ?2, ?3)">},
    {FirstPageSql,
     storeSql<"SELECT id, {url}, {linkRecord}, {level}, {tries} FROM {waitingPages} WHERE {taken} = 0 ORDER BY "
              "{tries}, {url}, id LIMIT ?1">},
    {DeletePageSql, storeSql<"DELETE FROM {waitingPages} WHERE id = ?1">},
    {FirstPageFromSql,
     storeSql<"SELECT id, {url}, {linkRecord}, {level}, {tries} FROM {waitingPages} WHERE {taken} = 0 AND ({tries}, "
              "{url}) >= (?1, ?2)"
              " ORDER BY {tries}, {url}, id LIMIT 1">},
    {FirstPictureFromSql,
     storeSql<"SELECT id, {url}, {linkRecord}, {level}, {tries} FROM {waitingPictures} WHERE {taken} = 0 AND ({tries}, "
              "{url}) >= (?1, ?2)"
              " ORDER BY {tries}, {url}, id LIMIT 1">},
    {AppendWaitingPictureSql,
     storeSql<"INSERT INTO {waitingPictures} ({url}, {linkRecord}, {level}) VALUES (?1, ?2, ?3)">},
    {FirstWaitingPictureSql,
     storeSql<"SELECT id, {url}, {linkRecord}, {level}, {tries} FROM {waitingPictures} WHERE {taken} = 0 ORDER BY "
              "{tries}, {url}, id LIMIT ?1">},
    {DeleteWaitingPictureSql, storeSql<"DELETE FROM {waitingPictures} WHERE id = ?1">},
    {AppendFetchedSql, storeSql<"INSERT INTO {fetchedPages} ({url}) VALUES (?1)">},
    {FindFetchedSql, storeSql<"SELECT 1 FROM {fetchedPages} WHERE {url} = ?1 LIMIT 1">},
    {FindWaitingSql,
     storeSql<"SELECT 1 WHERE EXISTS (SELECT 1 FROM {waitingPages} WHERE {url} = ?1)"
              " OR EXISTS (SELECT 1 FROM {waitingPictures} WHERE {url} = ?1)"
              " OR EXISTS (SELECT 1 FROM {addressEnds} WHERE {url} = ?1)">},
    // The unary plus keeps a sort index of the name from being chosen.
    {SavedFromAddressSql,
     storeSql<"SELECT 1 WHERE EXISTS (SELECT 1 FROM {pictures}"
              " WHERE {webDirectory} || {originalName} = ?2 AND +{originalName} = ?1)"
              " OR EXISTS (SELECT 1 FROM {duplicates} WHERE {url} = ?2)">},
    {AppendParametersSql, storeSql<"INSERT INTO {parameterRecord} ({parameterText}) VALUES (?1)">},
    {FirstParametersSql, storeSql<"SELECT {parameterText} FROM {parameterRecord} ORDER BY id LIMIT 1">},
    {AppendPictureSql,
     storeSql<"INSERT INTO {pictures} ({originalName}, {webDirectory}, {pictureName}, {diskDirectory}, {size}, "
              "{width}, {height},"
              " {type}, {ticked}, {digest}) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)">},
    {AppendPairSql, storeSql<"INSERT INTO {picturePairs} (id, {pairRow}) VALUES (?1, ?2)">},
    // A tick asks for the big picture behind a thumbnail: a picture whose
    // pair row names no link (isOwnBigPicture) has none and is never ticked.
    {CheckOneSql,
     storeSql<"UPDATE {pictures} SET {ticked} = ?2 WHERE id = ?1 AND (?2 = 0 OR id IN (" LINK_PAIRED "))">},
    {CheckAllSql, storeSql<"UPDATE {pictures} SET {ticked} = ?1 WHERE ?1 = 0 OR id IN (" LINK_PAIRED ")">},
    {CheckDirectorySql,
     storeSql<"UPDATE {pictures} SET {ticked} = ?2 WHERE {webDirectory} = ?1 AND (?2 = 0 OR id IN (" LINK_PAIRED "))">},
    {DeletePictureSql, storeSql<"DELETE FROM {pictures} WHERE id = ?1">},
    {DeletePairSql, storeSql<"DELETE FROM {picturePairs} WHERE id = ?1">},
    {PairAtSql, storeSql<"SELECT {pairRow} FROM {picturePairs} ORDER BY id LIMIT 1 OFFSET ?1">},
    {PicturesWithPairsSql,
     storeSql<"SELECT p.id, p.{originalName}, p.{webDirectory}, p.{pictureName}, p.{diskDirectory}, p.{size}, "
              "p.{width}, p.{height},"
              " p.{type}, p.{ticked}, b.{pairRow} FROM {pictures} p LEFT JOIN {picturePairs} b ON b.id = p.id ORDER BY "
              "p.id">},
    {AnyCheckedSql, storeSql<"SELECT 1 FROM {pictures} WHERE {ticked} = 1 LIMIT 1">},
    {AppendFailureSql, storeSql<"INSERT INTO {addressEnds} ({url}, {reason}, {endKind}) VALUES (?1, ?2, ?3)">},
    {FailuresSql, storeSql<"SELECT {url}, {reason}, {endKind} FROM {addressEnds} ORDER BY id">},
    {ForgetFetchedSql, storeSql<"DELETE FROM {fetchedPages} WHERE {url} = ?1">},
    {RetryPageSql, storeSql<"UPDATE {waitingPages} SET {tries} = {tries} + 1 WHERE id = ?1">},
    {RetryPictureSql, storeSql<"UPDATE {waitingPictures} SET {tries} = {tries} + 1 WHERE id = ?1">},
    {PictureNamedSql, storeSql<"SELECT 1 FROM {pictures} WHERE {pictureName} = ?1 AND {diskDirectory} = ?2 LIMIT 1">},
    {TakePageSql, storeSql<"UPDATE {waitingPages} SET {taken} = 1 WHERE id = ?1">},
    {TakePictureSql, storeSql<"UPDATE {waitingPictures} SET {taken} = 1 WHERE id = ?1">},
    {ReturnPageSql, storeSql<"UPDATE {waitingPages} SET {taken} = 0 WHERE id = ?1">},
    {ReturnPictureSql, storeSql<"UPDATE {waitingPictures} SET {taken} = 0 WHERE id = ?1">},
    {ReturnAllPagesSql, storeSql<"UPDATE {waitingPages} SET {taken} = 0 WHERE {taken} <> 0">},
    {ReturnAllPicturesSql, storeSql<"UPDATE {waitingPictures} SET {taken} = 0 WHERE {taken} <> 0">},
    {PicturesAfterSql,
     storeSql<"SELECT id, {originalName}, {webDirectory}, {pictureName}, {diskDirectory}, {size}, {width}, {height}, "
              "{type}, {ticked}"
              " FROM {pictures} WHERE id > ?1 ORDER BY id LIMIT ?2">},
    {PictureWithBytesSql,
     storeSql<"SELECT id, {originalName}, {webDirectory}, {pictureName}, {diskDirectory}, {size}, {width}, {height}, "
              "{type}, {ticked}"
              " FROM {pictures} WHERE {digest} = ?1 AND {size} = ?2 ORDER BY id LIMIT 1">},
    {AppendDuplicateSql,
     storeSql<"INSERT INTO {duplicates} ({url}, {pictureId}, {pictureName}, {pairRow}) VALUES (?1, ?2, ?3, ?4)">},
    {DuplicateCountSql, storeSql<"SELECT count(*) FROM {duplicates}">},
    {DuplicatesSql, storeSql<"SELECT {url}, {pictureId}, {pictureName}, {pairRow} FROM {duplicates} ORDER BY id">},
    {DuplicatePairsSql, storeSql<"SELECT {pairRow} FROM {duplicates} WHERE {pictureId} = ?1 ORDER BY id">},
    {EmptyDuplicatesSql, storeSql<"DELETE FROM {duplicates}">},
    {AddTallySql, storeSql<"UPDATE {tallies} SET {tally} = {tally} + ?2 WHERE id = ?1">},
    {TallySql, storeSql<"SELECT id, {tally} FROM {tallies}">},
    {FailureCountsSql, storeSql<"SELECT {endKind}, count(*) FROM {addressEnds} GROUP BY {endKind}">},
    {ForgetFailureSql, storeSql<"DELETE FROM {addressEnds} WHERE {url} = ?1 AND {endKind} = 0">},
    {ForgetEndsSql, storeSql<"DELETE FROM {addressEnds} WHERE {url} = ?1">},
    {OwnBigPicturesSql, storeSql<"SELECT count(*) FROM {pictures} WHERE id NOT IN (" LINK_PAIRED ")">},
    {PictureCheckedSql, storeSql<"SELECT 1 FROM {pictures} WHERE id = ?1 AND {ticked} = 1">},
    // With the key chosen beforehand: a write queued for the store's own
    // thread must answer its caller before it runs.
    {AppendPageAsSql,
     storeSql<"INSERT INTO {waitingPages} ({url}, {linkRecord}, {level}, id) VALUES (?1, ?2, ?3, ?4)">},
    {AppendWaitingPictureAsSql,
     storeSql<"INSERT INTO {waitingPictures} ({url}, {linkRecord}, {level}, id) VALUES (?1, ?2, ?3, ?4)">},
    {AppendPictureAsSql,
     storeSql<"INSERT INTO {pictures} ({originalName}, {webDirectory}, {pictureName}, {diskDirectory}, {size}, "
              "{width}, {height},"
              " {type}, {ticked}, {digest}, id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)">},
    // Every address FindFetchedSql, FindWaitingSql and SavedFromAddressSql
    // compare with.
    {FetchedAddressesSql, storeSql<"SELECT {url} FROM {fetchedPages}">},
    {WaitingOrListedAddressesSql,
     storeSql<"SELECT {url} FROM {waitingPages} UNION ALL SELECT {url} FROM {waitingPictures}"
              " UNION ALL SELECT {url} FROM {addressEnds}">},
    {SavedFromAddressesSql,
     storeSql<"SELECT {webDirectory} || {originalName} FROM {pictures} UNION ALL SELECT {url} FROM {duplicates}">},
};
#undef LINK_PAIRED

// Checked at compile time. A missing or extra entry shifts every later id against its index, and
// the final size check catches an entry missing or added at the end. For example, adding an enum
// value without its text puts the id k+1 at index k.
constexpr bool eachStatementAtItsId()
{
    for (int i = 0; i < int(std::size(kSqlTexts)); ++i) {
        if (kSqlTexts[i].id != i)
            return false;
    }
    return std::size(kSqlTexts) == SqlCount;
}
// The build fails rather than letting sqlText hand one statement's text to another statement's id.
static_assert(eachStatementAtItsId(), "kSqlTexts lists every statement once, in the order of Sql");
} // namespace

// Indexes kSqlTexts directly, so sql must be an id below SqlCount. SqlCount itself has no entry.
const char *sqlText(Sql sql)
{
    return kSqlTexts[sql].text;
}

// The count statements follow the order of StoreTable.
Sql countStatementOf(StoreTable table)
{
    // CountParameterRecord is 0 and the six count statements come first, so adding the table's
    // value picks its statement. For example, a table with value 2 gives Sql 2,
    // CountWaitingPictures. The table must therefore be one of those six, since a value of 6 or
    // more would land on an Empty statement.
    return Sql(CountParameterRecord + int(table));
}
