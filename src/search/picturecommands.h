#pragma once

#include <QtGlobal>

class CrawlCounters;
class CrawlDisplay;
class PicturePageModel;
class SearchStore;
class UserPrompts;
struct CrawlState;
struct SearchParameters;

// What the picture list and the thumbnail grid may change in the open
// search: the order, the ticks, deleting a picture, trying failed addresses
// again. Each writes the store first and then tells the page model, so the
// page shows what the store holds. A store that cannot be written is
// reported to the user and the page is left as it was.
class PictureCommands
{
public:
    struct Parts
    {
        SearchStore &store;
        PicturePageModel &pages;
        CrawlCounters &counters;
        const CrawlState &state;
        const SearchParameters &parameters;
        CrawlDisplay &display;
        UserPrompts &prompts;
    };
    explicit PictureCommands(const Parts &parts);

    // A click on a column header: the first click orders by the column,
    // the second goes back to saving order (Height keeps the order). Shows
    // the first page; returns the column that shows the arrow, or -1.
    int SortByColumn(int column);
    int sortArrowColumn() const;

    // Rows of the page shown, from 0.
    void setChecked(int row, bool checked);
    void toggleChecked(int row);
    void setAllChecked(bool checked);
    // Told when a tick was asked for pictures saved outside a link.
    static QString notTickedText(qint64 pictures);
    // Every picture of the search with the row's web directory.
    void setCheckedInDirectory(int row, bool checked);

    // Refused with a warning while a search runs. Deletes the file (a
    // failure is ignored), the record with its pair row, counts it off the
    // saved pictures. True when it was deleted.
    bool DeletePicture(int row);
    bool DeletePictureWithId(qint64 id);

    // Puts the failed pictures and pages back into the waiting tables, so
    // Continue fetches them; those waiting or saved meanwhile are left out
    // and other addresses stay listed. Returns how many were put back.
    int RetryFailures();

private:
    template<typename F>
    bool write(F &&change);
    void showStoredTicks();

    Parts m_;
};
