#pragma once

class SearchHistory;

// Catches the history up with his.dat when another program (the window or
// the command line) has rewritten it since this one read it, so that our
// next save does not drop the searches it added or bring back those it
// deleted. The selected entry and the current search keep their places by
// name. Nothing happens while this program has unsaved history changes.
// Called with the search lock held, so the other program is not writing.
void resyncSearchHistory(SearchHistory &history);
