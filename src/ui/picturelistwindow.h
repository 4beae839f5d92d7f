#pragma once

#include <QDockWidget>
#include <QList>
#include <QString>

class Controller;
class FailuresView;
class PagingBar;
class PictureActions;
class PictureFilterBox;
class PicturePageModel;
class QAction;
class QListView;
class QMenu;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QTreeView;
class ThumbnailDelegate;
class ThumbnailShelf;

// The "List of Pictures" tool window, docked in the main window: one page
// of the open search's pictures as a list (ListView1) and as a thumbnail
// grid (ImageEnMView1) over the same page model, the paging bar below them,
// and beside them the addresses that failed. Every change to the search
// goes through the controller's picture commands.
class PictureListWindow : public QDockWidget
{
    Q_OBJECT

public:
    explicit PictureListWindow(Controller &controller, QWidget *parent = nullptr);
    ~PictureListWindow() override;

    QTreeView *pictureList() const { return m_list; }
    QListView *thumbnailGrid() const { return m_grid; }
    PagingBar *pagingBar() const { return m_pagingBar; }
    FailuresView *failuresView() const { return m_failures; }
    ThumbnailShelf &thumbnails() { return *m_shelf; }
    const ThumbnailDelegate &thumbnailDelegate() const { return *m_delegate; }
    QMenu *contextMenu() const { return m_contextMenu; }
    PictureFilterBox *filterBox() const { return m_filterBox; }
    // Open, open containing folder, copy, save as: on the selected picture.
    PictureActions &pictureActions() const { return *m_pictureActions; }

    // The "Disk Directory" of the selected row; empty with no selection.
    QString selectedDiskDirectory() const;
    // The selected (current) row of the page, or -1.
    int currentRow() const;
    // The selected row's picture file; empty without a selected row.
    QString selectedFilePath() const;
    // The thumbnail grid covers the list when on; turning it on selects the
    // first thumbnail of the page.
    void setThumbnailView(bool on);
    bool thumbnailView() const { return m_thumbnailView; }
    // The settings "tw" and "th", taken again after the Options dialog.
    void applyThumbnailSize();

    // Whether Delete, Select and Unselect act on the picture list (it was
    // the last of the list and the history tree to be used).
    bool hasPictureListFocus() const { return m_pictureListFocus; }
    void setPictureListFocus(bool on) { m_pictureListFocus = on; }
    bool pageHasRows() const;

    // The Edit and context menu commands.
    void deleteCurrentPicture();
    void Select(bool checked);
    void selectAll(bool checked);
    void selectSameWebDirectory(bool checked);
    // The addresses that failed, put back to wait for Continue.
    // Puts the failed addresses back to wait; failuresRequeued asks for the
    // run that fetches them.
    void retryFailures();
    // Brings the tab of the failed addresses to the front.
    void showFailures();

public Q_SLOTS:
    // A row dragged from the list was dropped on "Deleted" of the history
    // tree: refused during a search, otherwise its picture is deleted.
    void deleteDraggedPicture();

Q_SIGNALS:
    // The user chose a picture in either view, or a page was shown with
    // its first picture selected: the viewer may show it. Empty: a page
    // without pictures, the viewer shows none.
    void pictureChosen(const QString &file);
    // The six select commands are enabled (check boxes shown), or Delete.
    void editCommandsChanged(bool selectCommandsEnabled);
    // "Try them again" put failed addresses back to wait.
    void failuresRequeued();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPicturesPane();
    void buildContextMenu();
    void followPages();
    void pageShown();
    void newestPictureAppended(int row);
    void selectRowQuietly(int row);
    void rowSelected(int row);
    void showShownFailures();
    void sortBy(int column);
    void showSortArrow(int column);
    void fitColumnsToContents();
    void checkBoxesChanged(bool shown);
    void updateEditCommands();
    void showPictureActionsState();
    void askThumbnails();
    int visibleCellCount() const;

    Controller &m_controller;
    const PicturePageModel &m_pages;
    ThumbnailShelf *m_shelf = nullptr;
    ThumbnailDelegate *m_delegate = nullptr;
    QTabWidget *m_tabs = nullptr;
    QStackedWidget *m_views = nullptr;
    QTreeView *m_list = nullptr;
    QListView *m_grid = nullptr;
    PagingBar *m_pagingBar = nullptr;
    PictureFilterBox *m_filterBox = nullptr;
    PictureActions *m_pictureActions = nullptr;
    FailuresView *m_failures = nullptr;
    QMenu *m_contextMenu = nullptr;
    QList<QAction *> m_selectActions;
    QAction *m_deleteAction = nullptr;
    QTimer *m_fitColumns = nullptr;
    bool m_thumbnailView = true;
    bool m_pictureListFocus = false;
    // Set while the window selects a row itself (a new picture tracked):
    // that selection does not send the picture to the viewer.
    bool m_quietSelection = false;
    bool m_showedOtherSearch = false; // the last page shown was of a search looked at during a run
};
