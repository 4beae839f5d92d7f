#pragma once

#include "store/sqlitestatement.h"
#include "store/storerecords.h"

// Every statement the store runs, by id; its text is kept in one table
// (storestatements.cpp) so that each can be prepared once and read beside
// the others.
enum Sql : int
{
    CountParameterRecord,
    CountWaitingPages,
    CountWaitingPictures,
    CountFetchedPages,
    CountPicturePairs,
    CountPictures,
    EmptyParameterRecord,
    EmptyWaitingPages,
    EmptyWaitingPictures,
    EmptyFetchedPages,
    EmptyPictures,
    EmptyPicturePairs,
    AppendPageSql,
    FirstPageSql,
    DeletePageSql,
    FirstPageFromSql,
    FirstPictureFromSql,
    AppendWaitingPictureSql,
    FirstWaitingPictureSql,
    DeleteWaitingPictureSql,
    AppendFetchedSql,
    FindFetchedSql,
    FindWaitingSql,
    SavedFromAddressSql,
    AppendParametersSql,
    FirstParametersSql,
    AppendPictureSql,
    AppendPairSql,
    CheckOneSql,
    CheckAllSql,
    CheckDirectorySql,
    DeletePictureSql,
    DeletePairSql,
    PairAtSql,
    PicturesWithPairsSql,
    AnyCheckedSql,
    AppendFailureSql,
    FailuresSql,
    ForgetFetchedSql,
    RetryPageSql,
    RetryPictureSql,
    PictureNamedSql,
    TakePageSql,
    TakePictureSql,
    ReturnPageSql,
    ReturnPictureSql,
    ReturnAllPagesSql,
    ReturnAllPicturesSql,
    PicturesAfterSql,
    PictureWithBytesSql,
    AppendDuplicateSql,
    DuplicateCountSql,
    DuplicatesSql,
    DuplicatePairsSql,
    EmptyDuplicatesSql,
    AddTallySql,
    TallySql,
    FailureCountsSql,
    ForgetFailureSql,
    ForgetEndsSql,
    OwnBigPicturesSql,
    PictureCheckedSql,
    AppendPageAsSql,
    AppendWaitingPictureAsSql,
    AppendPictureAsSql,
    FetchedAddressesSql,
    WaitingOrListedAddressesSql,
    SavedFromAddressesSql,
    SqlCount
};

const char *sqlText(Sql sql);

// The statement counting a table's records.
Sql countStatementOf(StoreTable table);

// The rows of T_Ledger, one tally each.
enum Tally : int
{
    TallyFound = 1,
    TallyPagesRead = 2,
    TallyPicturesSaved = 3
};

// The columns of a picture record as the picture statements select them,
// read from column `first` on.
PictureRecord readPictureRow(const SqliteStatement &s, int first = 0);
extern const char *const kPictureColumns;
