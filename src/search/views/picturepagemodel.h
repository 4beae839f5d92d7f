#pragma once

#include "pictures/picturerecord.h"
#include "search/views/picturefilter.h"
#include "search/views/picturepaging.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>

class OpenSearchView;
class QMimeData;

// One page of the open search's pictures, in the store's current order,
// as the picture list and the thumbnail grid show it: page size P, the
// current page C (from 1) and the rows of that page. It reads the store
// only through the read-only view; the controller's picture commands write
// the store and then tell it what they changed.
//
// While a search runs the user may look at another one (showOtherSearch):
// the pages are then read from that search's view, and what the run adds or
// retires is not theirs to show; showOpenSearch returns to the run.
class PicturePageModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        OriginalName,
        WebDirectory,
        PictureName,
        DiskDirectory,
        Size,
        Width,
        Height,
        ColumnCount
    };
    enum Role
    {
        FilePathRole = Qt::UserRole + 1, // DiskDirectory followed by PictureName
        ShortNameRole,
        CaptionRole, // the name the picture had on the web (the saved name when none)
        CheckedRole, // bool: the record's tick
        RecordIdRole,
        WebDirectoryRole, // the bytes as stored
        AddressRole, // the picture's web address, a login in it masked
    };
    using PageCommand = ::PageCommand;

    explicit PicturePageModel(const OpenSearchView &view, QObject *parent = nullptr);

    // The name itself under 20 characters, else its first 6, "..." and its
    // last 10.
    static QString shortName(const QString &name);
    // "512 KB", "1.4 MB": a size as people read it, in their locale.
    static QString sizeText(qint64 bytes);
    // What a thumbnail is called under its picture, and all it tells when
    // pointed at: the saved name, the web's name, size, pixels, address.
    static QString captionOf(const PictureRecord &record);
    static QString toolTipOf(const PictureRecord &record);
    // (N - 1) div P + 1: an empty table has one page.
    static qint64 pageCountOf(qint64 pictures, int pageSize);

    int pageSize() const { return m_pageSize; }
    void setPageSize(int pageSize);
    qint64 pictureCount() const { return m_pictureCount; }
    qint64 pageCount() const { return pageCountOf(m_pictureCount, m_pageSize); }
    qint64 currentPage() const { return m_currentPage; }
    bool pagingBarShown() const { return m_pageSize < m_pictureCount; }

    bool checkBoxesShown() const { return m_checkBoxesShown; }
    void setCheckBoxesShown(bool shown);
    // Icons of the rows of each picture type, in the order of kPictureTypes,
    // given by the window.
    using TypeDecorations = std::array<QVariant, kPictureTypes.size()>;
    void setTypeDecorations(const TypeDecorations &decorations) { m_decorations = decorations; }

    void showPage(PageCommand command);
    // False, and nothing changes, for a number outside 1 to the last page.
    bool showPageNumber(qint64 page);
    // Counts the pictures again and shows page 1 (a search was opened).
    void showSearchPictures();
    // The pages hold only the pictures of the whole search that pass the
    // filter (an empty text: all of them), from page 1; the page box counts
    // their pages. It stays for the searches opened or started after.
    void setFilter(const QString &text);
    QString filterText() const { return m_filter.text(); }
    // A record the intake just appended (the count read now includes it).
    void addNewestPicture(const PictureRecord &record);
    // Whether a new picture that opens a page takes the last page along
    // ("Track the latest picture"). Either way a user on an earlier page
    // stays there.
    void setFollowNewest(bool on) { m_followNewest = on; }
    // The pages of another search than the open one, read through view,
    // from page 1; the open search's pictures are no longer followed.
    void showOtherSearch(const OpenSearchView &view);
    // Back to the open search's pictures: its last page while the newest
    // is tracked, else its first.
    void showOpenSearch();
    bool showsOtherSearch() const { return m_view != &m_openView; }
    // Both views emptied; the count is read again. Nothing while another
    // search is shown.
    void clear();

    const PictureRecord *recordAt(int row) const;
    int rowOfRecord(qint64 id) const;
    // What the picture commands changed in the store.
    void setRowChecked(int row, bool checked);
    void setAllRowsChecked(bool checked);
    void setRowsCheckedInDirectory(const QByteArray &webDirectory, bool checked);
    // The store ticked or unticked pictures beyond the page shown: the
    // filter's pictures are read again, so other pages show it too.
    void storedTicksChanged();
    // The store lost the record of this row.
    void rowDeleted(int row);
    // A big picture replaced the thumbnail with this key, while a run adds
    // rows: deleted, or only unticked.
    void pictureRetired(qint64 id, bool deleted);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A view's check box asks; the tick is written by the picture commands.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // A dragged row carries its picture file as a file address (for a file
    // manager) and, while no ticks are shown, its picture's id as text (for
    // "Deleted" of the history tree).
    static QString pictureRowsMimeType() { return QStringLiteral("application/x-lumora-picture-rows"); }
    QStringList mimeTypes() const override { return {pictureRowsMimeType()}; }
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

Q_SIGNALS:
    // RebuildPageBox: the page box lists 1 to pageCount, its text is
    // pageCount, and the bar shows when there is more than a page.
    void pageBoxRebuilt(qint64 pageCount, bool barShown);
    // A page was filled anew; the box shows its number.
    void pageShown(qint64 page);
    // addNewestPicture: the row of the new picture on the page now shown.
    void newestPictureAppended(int row);
    void checkRequested(int row, bool checked);

private:
    // One picture more at the end of the page shown; its row.
    int appendRow(const PictureRecord &record);
    // True when the rows shown are the whole last page of the first
    // coveredBefore pictures in saving order, so the pictures counted after
    // them are read by key.
    bool showsTheTail(qint64 coveredBefore) const;
    void showRows(const QList<PictureRecord> &rows);
    void recount();
    void rebuildPageBox();
    void fillPage();
    // The filter's pictures, kept while it is set: read again when the
    // search is opened or its order changes, told of each change since.
    void readMatches();
    void addNewestMatch(const PictureRecord &record);
    void forgetMatch(qint64 id);
    template <typename Pick>
    void setMatchesChecked(Pick &&pick, bool checked);

    const OpenSearchView &m_openView;
    const OpenSearchView *m_view; // the open search's, or the one looked at
    int m_pageSize = 30;
    bool m_followNewest = true;
    qint64 m_pictureCount = 0;
    qint64 m_currentPage = 1;
    qint64 m_announcedPageCount = 1; // the page box's
    qint64 m_rowsCover = 0; // the picture count the rows were read at
    bool m_checkBoxesShown = false;
    QList<PictureRecord> m_rows;
    PictureFilter m_filter;
    QList<PictureRecord> m_matches;
    QString m_matchesOrder; // the order m_matches were read in
    TypeDecorations m_decorations;
};
