#pragma once

#include <QString>

class SearchHistory;

// A search name no search of the history has yet: the title trimmed
// ("NoneTitle" when empty) and made a file name; while taken, a final
// "(n)" counts up, or "(2)" is appended. "Cats" gives "Cats(2)", then
// "Cats(3)"; a taken "Cats(x)" gives "Cats(x)(2)"; a taken "12)" gives "13)".
QString UniqueSearchName(const QString &title, const SearchHistory &history);
