#pragma once

#include "pictures/picturerecord.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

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
        // Another search's store, read only, while the pages show it.
        SearchStore &browsedStore;
        PicturePageModel &pages;
        CrawlCounters &counters;
        const CrawlState &state;
        const SearchParameters &parameters;
        CrawlDisplay &display;
        UserPrompts &prompts;
    };
    explicit PictureCommands(const Parts &parts);

    // A click on a column header: the first click orders by the column,
    // the second the other way round, the third goes back to saving order
    // (Height keeps the order). Shows
    // the first page; returns the column that shows the arrow, or -1.
    int sortByColumn(int column);
    int sortArrowColumn() const;
    // Whether the arrow points down.
    bool sortDescending() const;

    // Rows of the page shown, from 0. Ticks are refused while another
    // search than the running one is shown.
    void setChecked(int row, bool checked);
    void toggleChecked(int row);
    void setAllChecked(bool checked);
    // Told when a tick was asked for pictures saved outside a link.
    // bigCommand: how the front end that ticked gets the big pictures.
    static QString notTickedText(qint64 pictures, const QString &bigCommand);
    // Every picture of the search with the row's web directory.
    void setCheckedInDirectory(int row, bool checked);

    // Refused with a warning while a search runs. Moves the file to the
    // desktop's trash (a missing file is no reason to keep the record; a
    // file the trash refuses keeps it, with a warning), deletes the record
    // with its pair row, counts it off the saved pictures. True when it was
    // deleted; the last deletion can then be undone.
    bool deletePicture(int row);
    bool deletePictureWithId(qint64 id);
    // The file name of the picture the last deletion took; empty when
    // there is nothing to undo.
    QString undoableDeletion() const;
    // Brings the last deleted picture back from the trash and its record
    // (with its pair row, under a new id) into the search. False, with a
    // warning, when the file is no longer in the trash or its place is
    // taken. Nothing is undone across a search opened or a run started.
    bool undoDelete();
    void forgetUndo() { m_undo.reset(); }

    // Puts the failed pictures and pages back into the waiting tables, so
    // Continue fetches them; those waiting or saved meanwhile are left out
    // and other addresses stay listed. Returns how many were put back.
    int retryFailures();

private:
    template <typename F>
    bool write(F &&change);
    // The store of the pictures shown: the order is theirs.
    SearchStore &shownStore() const;
    // True, with a warning, while the pages show another search than the
    // running one: nothing in that search changes until the run ends.
    bool refusedWhileBrowsing();
    void showStoredTicks();

    Parts m_;
    struct Deleted
    {
        PictureRecord record;
        QByteArray urlRef;
        QString trashedAt; // empty: the file was gone already
    };
    std::optional<Deleted> m_undo;
};
