#include "store/storestatements.h"

#include <iterator>

const char *const kPictureColumns =
    "id, OriginalName, WebDirectory, PictureName, DiskDirectory, Size, Width, Height, Type, Checked";

PictureRecord readPictureRow(const SqliteStatement &s, int first)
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

namespace {
// The keys of pictures whose pair row names a link: its first field is an
// address, not the "dir/*#page" placeholder of a picture outside a link.
#define LINK_PAIRED                                                                                                    \
    "SELECT id FROM T_Listbox2 WHERE instr(UrlRef, '|') > 1"                                                           \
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
    {CountParameterRecord, "SELECT count(*) FROM T_Listboxs"},
    {CountWaitingPages, "SELECT count(*) FROM T_Listbox1"},
    {CountWaitingPictures, "SELECT count(*) FROM T_Listbox7"},
    {CountFetchedPages, "SELECT count(*) FROM T_Listbox9"},
    {CountPicturePairs, "SELECT count(*) FROM T_Listbox2"},
    {CountPictures, "SELECT count(*) FROM T_Listview1"},
    {EmptyParameterRecord, "DELETE FROM T_Listboxs"},
    {EmptyWaitingPages, "DELETE FROM T_Listbox1"},
    {EmptyWaitingPictures, "DELETE FROM T_Listbox7"},
    {EmptyFetchedPages, "DELETE FROM T_Listbox9"},
    {EmptyPictures, "DELETE FROM T_Listview1"},
    {EmptyPicturePairs, "DELETE FROM T_Listbox2"},
    {AppendPageSql, "INSERT INTO T_Listbox1 (Url, Str, Level) VALUES (?1, ?2, ?3)"},
    {FirstPageSql, "SELECT id, Url, Str, Level, Tries FROM T_Listbox1 WHERE Taken = 0 ORDER BY Tries, Url, id LIMIT 1"},
    {DeletePageSql, "DELETE FROM T_Listbox1 WHERE id = ?1"},
    {FirstPageFromSql,
     "SELECT id, Url, Str, Level, Tries FROM T_Listbox1 WHERE Taken = 0 AND (Tries, Url) >= (?1, ?2)"
     " ORDER BY Tries, Url, id LIMIT 1"},
    {FirstPictureFromSql,
     "SELECT id, Url, Str, Level, Tries FROM T_Listbox7 WHERE Taken = 0 AND (Tries, Url) >= (?1, ?2)"
     " ORDER BY Tries, Url, id LIMIT 1"},
    {AppendWaitingPictureSql, "INSERT INTO T_Listbox7 (Url, Str, Level) VALUES (?1, ?2, ?3)"},
    {FirstWaitingPictureSql,
     "SELECT id, Url, Str, Level, Tries FROM T_Listbox7 WHERE Taken = 0 ORDER BY Tries, Url, id LIMIT 1"},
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
    // pair row names no link (isOwnBigPicture) has none and is never ticked.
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
    {ForgetEndsSql, "DELETE FROM T_Failed WHERE Url = ?1"},
    {OwnBigPicturesSql, "SELECT count(*) FROM T_Listview1 WHERE id NOT IN (" LINK_PAIRED ")"},
    {PictureCheckedSql, "SELECT 1 FROM T_Listview1 WHERE id = ?1 AND Checked = 1"},
    // With the key chosen beforehand: a write queued for the store's own
    // thread must answer its caller before it runs.
    {AppendPageAsSql, "INSERT INTO T_Listbox1 (Url, Str, Level, id) VALUES (?1, ?2, ?3, ?4)"},
    {AppendWaitingPictureAsSql, "INSERT INTO T_Listbox7 (Url, Str, Level, id) VALUES (?1, ?2, ?3, ?4)"},
    {AppendPictureAsSql,
     "INSERT INTO T_Listview1 (OriginalName, WebDirectory, PictureName, DiskDirectory, Size, Width, Height,"
     " Type, Checked, Digest, id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)"},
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
} // namespace

const char *sqlText(Sql sql)
{
    return kSqlTexts[sql].text;
}

// The count statements follow the order of StoreTable.
Sql countStatementOf(StoreTable table)
{
    return Sql(CountParameterRecord + int(table));
}
