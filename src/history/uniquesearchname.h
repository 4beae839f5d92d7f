#pragma once

#include <QString>

class SearchHistory;

// A search name not taken yet (SearchHistory::searchNameTaken: no search of
// the history has it, and its store file would overwrite nothing in the
// mysearch folder): the title trimmed ("NoneTitle" when empty) and made a
// file name; while taken, a final "(n)" counts up, or "(2)" is appended.
// "Cats" gives "Cats(2)", then "Cats(3)"; a taken "Cats(x)" gives
// "Cats(x)(2)"; a taken "12)" gives "13)"; "his" gives "his(2)".
QString uniqueSearchName(const QString &title, const SearchHistory &history);
