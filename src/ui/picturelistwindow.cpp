/*
 * Builds a dock window with two tabs at the bottom: a pictures pane and a failures view. In the
 * pictures pane, a tree list and an icon-mode grid share the controller's item model and one
 * selection model, and a stacked widget shows one of them at a time. Page-model signals drive the
 * thumbnail requests to the shelf, the row selection and pictureChosen. Controller signals drive
 * the sort arrow, the failures and the check-box state. Rows the window selects itself go through
 * selectRowQuietly, so rowSelected stays silent for them. A focus tracker decides whether Select
 * acts on this list, and the Edit commands swap between the select commands and Delete.
 */
#include "ui/picturelistwindow.h"

#include "search/controller/controller.h"
#include "ui/contrastingtext.h"
#include "ui/failuresview.h"
#include "ui/messageboxprompts.h"
#include "ui/pagingbar.h"
#include "ui/pictureactions.h"
#include "ui/picturefilterbox.h"
#include "ui/shortcuts.h"
#include "ui/thumbnaildelegate.h"
#include "ui/thumbnailshelf.h"
#include "search/views/opensearchview.h"
#include "search/views/picturepagemodel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {
// The row icons of the picture types.
QIcon pictureTypeIcon(const QString &letter, const QColor &colour)
{
    // Draws a 16x16 rounded square filled with the colour and outlined in a darker shade of it.
    // The letter is centred in bold 11-pixel text, in the colour contrastingTextColour picks
    // against the fill. The transparent fill leaves the corners outside the rounded square
    // see-through, and the 0.5 offset puts the one-pixel outline on pixel centres so antialiasing
    // keeps it sharp.
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(140));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    p.setPen(contrastingTextColour(colour));
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
    return QIcon(image);
}
} // namespace

PictureListWindow::PictureListWindow(Controller &controller, QWidget *parent)
    : QDockWidget(QStringLiteral("List of Pictures"), parent)
    , m_controller(controller)
    , m_pages(controller.picturePages())
{
    setObjectName(QStringLiteral("TlistviewForm"));
    // The list of pictures is part of every search: it cannot be closed.
    setFeatures(features() & ~QDockWidget::DockWidgetClosable);
    // Five decorations are handed over in this order; which entry a row gets is decided by the
    // controller.
    m_controller.setPictureTypeDecorations({QVariant(pictureTypeIcon(QStringLiteral("J"), QColor(0x3a, 0x7b, 0xd5))),
                                            QVariant(pictureTypeIcon(QStringLiteral("G"), QColor(0x4c, 0xa1, 0x4c))),
                                            QVariant(pictureTypeIcon(QStringLiteral("P"), QColor(0xc0, 0x6a, 0x2c))),
                                            QVariant(pictureTypeIcon(QStringLiteral("W"), QColor(0x8a, 0x4f, 0xb8))),
                                            QVariant(pictureTypeIcon(QStringLiteral("A"), QColor(0x2f, 0x93, 0x93)))});
    // The shelf must exist before buildPicturesPane, which hands it to the delegate and connects
    // its arrived signal.
    m_shelf = new ThumbnailShelf(ThumbnailCache(), this);
    // The callback reads the current row again each time it is called; with no current row,
    // currentRow gives -1, the index is invalid and no picture is returned. It goes through
    // m_list, which is created later by buildPicturesPane, so it can only work once the pane is
    // built.
    m_pictureActions = new PictureActions(
        [this]() -> std::optional<ChosenPicture> {
            const QModelIndex current = m_pages.index(currentRow(), 0);
            if (!current.isValid())
                return std::nullopt;
            return ChosenPicture{current.data(PicturePageModel::FilePathRole).toString(),
                                 current.data(PicturePageModel::AddressRole).toString()};
        },
        this);

    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    m_tabs->setTabPosition(QTabWidget::South);
    m_tabs->addTab(buildPicturesPane(), QStringLiteral("Pictures"));
    m_failures = new FailuresView(m_tabs);
    m_tabs->addTab(m_failures, QStringLiteral("Failed addresses"));
    setWidget(m_tabs);
    // Each visit to the failures tab reads the shown search's failures again.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (m_tabs->widget(tab) == m_failures)
            showShownFailures();
    });
    connect(m_failures, &FailuresView::retryRequested, this, &PictureListWindow::retryFailures);

    // The order matters here. buildContextMenu needs the actions and both views, made by the
    // addTab call above. applyThumbnailSize needs the delegate and the shelf. checkBoxesChanged
    // needs the Delete action that buildContextMenu creates.
    buildContextMenu();
    followPages();
    applyThumbnailSize();
    // The controller's signal only reports later changes, so the current check-box setting is
    // applied once here.
    checkBoxesChanged(m_pages.checkBoxesShown());

    // The picture list is what Delete and Select act on once it is used,
    // until another part of the main window is.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // A null widget means focus left the application. A menu taking focus, such as the context
        // menu, is ignored, so opening it does not count as leaving the list.
        if (!now || qobject_cast<QMenu *>(now))
            return;
        // Focus in any widget inside this dock sets the flag. updateEditCommands runs only when
        // the flag changes from false to true, so moving within the window does not re-emit
        // editCommandsChanged. Focus elsewhere in the same top-level window clears the flag; focus
        // in another top-level window leaves it unchanged.
        if (isAncestorOf(now)) {
            // The window is activated: the Edit commands follow its check boxes.
            if (!m_pictureListFocus)
                updateEditCommands();
            m_pictureListFocus = true;
        } else if (now->window() == window())
            m_pictureListFocus = false;
    });
}

PictureListWindow::~PictureListWindow() = default;

QWidget *PictureListWindow::buildPicturesPane()
{
    auto *pane = new QWidget(this);
    auto *column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_filterBox = new PictureFilterBox(m_controller, pane);
    column->addWidget(m_filterBox);

    // The pane stacks top to bottom: filter box, the stacked views (the only part that stretches),
    // then the paging bar.
    m_list = new QTreeView(pane);
    m_list->setObjectName(QStringLiteral("ListView1"));
    m_list->setModel(m_controller.pictureItemModel());
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setAlternatingRowColors(false);
    // Styling the items takes their selected look from the style sheet too:
    // without its own rule the selected row showed white text on the
    // unselected background.
    m_list->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid palette(midlight);"
                                         " border-bottom: 1px solid palette(midlight); }"
                                         " QTreeView::item:selected { background: palette(highlight);"
                                         " color: palette(highlighted-text); }"));
    m_list->setDragEnabled(true);
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->header()->setSectionsClickable(true);
    // Header clicks go to sortBy and so to the controller, because the view's own sorting is never
    // enabled. The arrow stays hidden until showSortArrow is given a column.
    m_list->header()->setSortIndicatorShown(false);
    m_list->header()->setStretchLastSection(false);
    // These are starting widths, used until fitColumnsToContents first runs.
    m_list->setColumnWidth(PicturePageModel::OriginalName, 90);
    m_list->setColumnWidth(PicturePageModel::WebDirectory, 120);
    // A page shown, or a picture added to it, may bring longer names; the
    // columns follow once the model is done.
    m_fitColumns = new QTimer(this);
    m_fitColumns->setSingleShot(true);
    m_fitColumns->setInterval(0);
    connect(m_fitColumns, &QTimer::timeout, this, &PictureListWindow::fitColumnsToContents);
    connect(m_controller.pictureItemModel(), &QAbstractItemModel::modelReset, m_fitColumns,
            qOverload<>(&QTimer::start));
    connect(m_controller.pictureItemModel(), &QAbstractItemModel::rowsInserted, m_fitColumns,
            qOverload<>(&QTimer::start));

    m_delegate = new ThumbnailDelegate(*m_shelf, this);
    m_grid = new QListView(pane);
    m_grid->setObjectName(QStringLiteral("ImageEnMView1"));
    m_grid->setModel(m_controller.pictureItemModel());
    // The grid uses the list's selection model, so both views share one current row, and
    // currentRow, read through m_list, is right whichever view is showing.
    m_grid->setSelectionModel(m_list->selectionModel());
    m_grid->setItemDelegate(m_delegate);
    m_grid->setViewMode(QListView::IconMode);
    // With static placement, wrapping and uniform cell sizes, the cells form a regular grid that
    // re-wraps on resize; visibleCellCount relies on this regularity.
    m_grid->setMovement(QListView::Static);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setUniformItemSizes(true);
    m_grid->setSpacing(0);
    m_grid->setWrapping(true);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A picture dragged out is its file, for a file manager.
    m_grid->setDragEnabled(true);
    m_grid->setDragDropMode(QAbstractItemView::DragOnly);

    m_views = new QStackedWidget(pane);
    m_views->addWidget(m_list);
    m_views->addWidget(m_grid);
    // The grid shows first, matching m_thumbnailView's starting value of true.
    m_views->setCurrentWidget(m_grid);
    column->addWidget(m_views, 1);

    m_pagingBar = new PagingBar(m_controller, pane);
    column->addWidget(m_pagingBar);

    // Both views get the key filter for Enter and S, a context menu placed at the clicked viewport
    // point mapped to screen coordinates, and a double click that opens the picture.
    for (QAbstractItemView *view :
         {static_cast<QAbstractItemView *>(m_list), static_cast<QAbstractItemView *>(m_grid)}) {
        view->installEventFilter(this);
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint &at) { m_contextMenu->popup(view->viewport()->mapToGlobal(at)); });
        connect(view, &QAbstractItemView::doubleClicked, m_pictureActions, &PictureActions::openPicture);
    }
    // Mouse presses arrive at the viewport, not at the view widget, so the viewport needs its own
    // filter for the check-image hit test.
    m_grid->viewport()->installEventFilter(this);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &PictureListWindow::sortBy);
    // The actions' state is updated on every change, including a change to no row; rowSelected is
    // called only for a valid row.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                showPictureActionsState();
                if (current.isValid())
                    rowSelected(current.row());
            });
    // When rows go away, the current row may no longer be a picture, so the actions' enabled state
    // is checked again.
    connect(&m_pages, &QAbstractItemModel::modelReset, this, &PictureListWindow::showPictureActionsState);
    connect(&m_pages, &QAbstractItemModel::rowsRemoved, this, &PictureListWindow::showPictureActionsState);
    // Each thumbnail that arrives repaints the grid.
    connect(m_shelf, &ThumbnailShelf::arrived, m_grid->viewport(), qOverload<>(&QWidget::update));
    return pane;
}

void PictureListWindow::buildContextMenu()
{
    m_contextMenu = new QMenu(this);
    // A null entry in the actions list becomes a separator. Each real action is also added to both
    // views, so its shortcut works while a view has focus.
    for (QAction *action : m_pictureActions->actions()) {
        if (!action) {
            m_contextMenu->addSeparator();
            continue;
        }
        m_contextMenu->addAction(action);
        m_list->addAction(action);
        m_grid->addAction(action);
    }
    m_contextMenu->addSeparator();
    m_deleteAction =
        m_contextMenu->addAction(QStringLiteral("&Delete"), this, &PictureListWindow::deleteCurrentPicture);
    m_deleteAction->setObjectName(QStringLiteral("DeletePicture1"));
    giveShortcut(m_deleteAction);
    m_list->addAction(m_deleteAction);
    m_grid->addAction(m_deleteAction);
    m_contextMenu->addSeparator();
    // A null caption marks a separator. The six commands are collected in m_selectActions, which
    // updateEditCommands enables and disables together.
    const std::pair<const char *, std::function<void()>> items[] = {
        {"&Select", [this] { Select(true); }},
        {"&Unselect", [this] { Select(false); }},
        {nullptr, {}},
        {"S&elect all thumbnails in the &same web directory", [this] { selectSameWebDirectory(true); }},
        {"Unselect all thumbnails in the sa&me web directory", [this] { selectSameWebDirectory(false); }},
        {nullptr, {}},
        {"Select &all", [this] { selectAll(true); }},
        {"U&nselect all", [this] { selectAll(false); }},
    };
    for (const auto &[caption, command] : items) {
        if (!caption) {
            m_contextMenu->addSeparator();
            continue;
        }
        m_selectActions.append(m_contextMenu->addAction(QString::fromUtf8(caption), this, command));
    }
}

void PictureListWindow::followPages()
{
    connect(&m_pages, &PicturePageModel::pageShown, this, &PictureListWindow::pageShown);
    // Cleared, so the shelf does not keep requests made for rows that no longer exist.
    connect(&m_pages, &PicturePageModel::modelReset, this, [this] {
        // Emptied (a new search) or filled anew: what was asked for the
        // old rows is of no use.
        m_shelf->newPage();
    });
    connect(&m_pages, &PicturePageModel::newestPictureAppended, this, &PictureListWindow::newestPictureAppended);
    connect(&m_controller, &Controller::pictureListCheckBoxesChanged, this, &PictureListWindow::checkBoxesChanged);
    // The arrow and the failures are those of the search shown: opened, or
    // looked at while another runs, or the running one chosen again.
    const auto showSearchState = [this] {
        showSortArrow(m_controller.pictureSortArrowColumn());
        showShownFailures();
    };
    connect(&m_controller, &Controller::searchOpened, this, showSearchState);
    connect(&m_controller, &Controller::shownSearchChanged, this, showSearchState);
    // When a run ends, the failures list and its note are read again.
    connect(&m_controller, &Controller::searchFinished, this, &PictureListWindow::showShownFailures);
    connect(&m_controller, &Controller::galleryCleared, this, [this] {
        // Passing -1 hides the sort arrow.
        showSortArrow(-1);
        m_failures->showFailures({});
    });
}

void PictureListWindow::showShownFailures()
{
    // The failures of a search looked at during a run are its own; trying
    // them again would continue it, which waits for the run's end.
    const bool other = m_pages.showsOtherSearch();
    // The note is passed only while another search is being looked at; otherwise the note is an
    // empty string.
    m_failures->showFailures(m_controller.shownSearchView().failures(),
                             other ? QStringLiteral("A search is running: the failed addresses of the search shown "
                                                    "can be tried again once it ends")
                                   : QString());
}

void PictureListWindow::pageShown()
{
    askThumbnails();
    // While a search runs the viewer shows each picture it saves; the row
    // follows the newest with "Track the latest picture". Another search
    // looked at meanwhile is shown as when none runs.
    const bool back = std::exchange(m_showedOtherSearch, m_pages.showsOtherSearch()) && !m_pages.showsOtherSearch();
    if (m_controller.searchRunning() && !m_pages.showsOtherSearch()) {
        // Back from another search: the viewer still shows that one's
        // picture, and the run's newest shown here replaces it.
        if (back) {
            // On an empty page newest is -1: nothing is selected and an empty path clears the
            // viewer. pictureChosen is emitted here even when trackLatest is off.
            const int newest = m_pages.rowCount() - 1;
            if (newest >= 0 && m_controller.trackLatest())
                selectRowQuietly(newest);
            Q_EMIT pictureChosen(newest >= 0 ? m_pages.index(newest, 0).data(PicturePageModel::FilePathRole).toString()
                                             : QString());
            return;
        }
        // Only the selection moves; no pictureChosen is emitted here, because during a run the
        // viewer follows the saved pictures.
        if (m_pages.rowCount() > 0 && m_controller.trackLatest())
            selectRowQuietly(0);
        return;
    }
    // Otherwise a page shown (paged, opened, sorted, filtered) selects its
    // first picture and shows it; a page without pictures shows none.
    if (m_pages.rowCount() == 0) {
        Q_EMIT pictureChosen(QString());
        return;
    }
    // The row is selected quietly and the picture is emitted directly, so pictureChosen fires
    // exactly once, even when row 0 was already current and currentRowChanged would not fire.
    selectRowQuietly(0);
    Q_EMIT pictureChosen(m_pages.index(0, 0).data(PicturePageModel::FilePathRole).toString());
}

int PictureListWindow::visibleCellCount() const
{
    // A default option and an invalid index give the size of one cell, the same hint
    // applyThumbnailSize uses for the grid size.
    const QSize cell = m_delegate->sizeHint(QStyleOptionViewItem(), {});
    const QSize room = m_grid->viewport()->size();
    // Only whole columns count, but a partly shown row counts as a row, and the qMax guards keep a
    // zero size before layout from dividing by zero. For example, a 500x300 viewport with 120x110
    // cells gives 4 columns and (300+109)/110 = 3 rows, so 12 cells.
    const int columns = qMax(1, room.width() / qMax(1, cell.width()));
    const int rows = qMax(1, (room.height() + cell.height() - 1) / qMax(1, cell.height()));
    return columns * rows;
}

void PictureListWindow::askThumbnails()
{
    // Those on screen first; the rest of the page after them, so paging
    // through the grid finds them made.
    const int rows = m_pages.rowCount();
    // The first visibleCellCount rows, counted from row 0, are asked for urgently.
    const int urgent = visibleCellCount();
    for (int row = 0; row < rows; ++row)
        m_shelf->want(m_pages.index(row, 0).data(PicturePageModel::FilePathRole).toString(), row < urgent);
}

void PictureListWindow::newestPictureAppended(int row)
{
    // The newest picture is always asked for urgently; the row follows it only with trackLatest.
    m_shelf->want(m_pages.index(row, 0).data(PicturePageModel::FilePathRole).toString(), true);
    if (m_controller.trackLatest())
        selectRowQuietly(row);
}

void PictureListWindow::selectRowQuietly(int row)
{
    // setCurrentIndex emits currentRowChanged synchronously, so rowSelected runs while the flag is
    // up and returns early. If the row is already current, no signal is emitted at all.
    m_quietSelection = true;
    m_list->selectionModel()->setCurrentIndex(m_pages.index(row, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_quietSelection = false;
}

void PictureListWindow::rowSelected(int row)
{
    if (m_quietSelection)
        return;
    // A choice the user makes in either view marks the list as in use; a row with an empty file
    // path sends nothing to the viewer.
    m_pictureListFocus = true;
    updateEditCommands();
    const QString file = m_pages.index(row, 0).data(PicturePageModel::FilePathRole).toString();
    if (!file.isEmpty())
        Q_EMIT pictureChosen(file);
}

int PictureListWindow::currentRow() const
{
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QString PictureListWindow::selectedFilePath() const
{
    const int row = currentRow();
    return row < 0 ? QString() : m_pages.index(row, 0).data(PicturePageModel::FilePathRole).toString();
}

bool PictureListWindow::pageHasRows() const
{
    return m_pages.rowCount() > 0;
}

QString PictureListWindow::selectedDiskDirectory() const
{
    // The result is empty whenever recordAt gives no record for the current row.
    const PictureRecord *record = m_pages.recordAt(currentRow());
    return record ? record->diskDirectory : QString();
}

void PictureListWindow::setThumbnailView(bool on)
{
    m_thumbnailView = on;
    // The cast gives both branches of the conditional one type.
    m_views->setCurrentWidget(on ? static_cast<QWidget *>(m_grid) : m_list);
    // A hidden list measures nothing: its columns fit once it shows.
    if (!on)
        m_fitColumns->start();
    // This selection is not quiet, so rowSelected sends the first picture to the viewer and marks
    // the list as in use.
    if (on && pageHasRows() && currentRow() != 0)
        m_list->selectionModel()->setCurrentIndex(m_pages.index(0, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PictureListWindow::applyThumbnailSize()
{
    const SystemSettings &s = m_controller.systemSettings();
    // Each side is at least 16 pixels; settings of 0x200, for example, give 16x200.
    const QSize size(qMax(16, s.thumbnailWidth), qMax(16, s.thumbnailHeight));
    m_delegate->setThumbnailSize(size);
    m_shelf->setThumbnailSize(size);
    // The grid size is read from the delegate after its new size is set; reading it before would
    // give the old cell.
    m_grid->setGridSize(m_delegate->sizeHint(QStyleOptionViewItem(), {}));
    // Thumbnails made at the old size are made again.
    m_shelf->newPage();
    askThumbnails();
    m_grid->doItemsLayout();
    m_grid->viewport()->update();
}

void PictureListWindow::checkBoxesChanged(bool shown)
{
    m_delegate->setCheckImagesShown(shown);
    m_grid->viewport()->update();
    updateEditCommands();
}

void PictureListWindow::updateEditCommands()
{
    // With check boxes shown, the six select commands are on and Delete is off; with them hidden,
    // the reverse.
    const bool selectCommands = m_pages.checkBoxesShown();
    for (QAction *action : std::as_const(m_selectActions))
        action->setEnabled(selectCommands);
    m_deleteAction->setEnabled(!selectCommands);
    Q_EMIT editCommandsChanged(selectCommands);
}

void PictureListWindow::sortBy(int column)
{
    // The controller sorts and returns the column that should carry the arrow; a negative column
    // hides the arrow.
    showSortArrow(m_controller.sortPicturesByColumn(column));
}

void PictureListWindow::showSortArrow(int column)
{
    QHeaderView *header = m_list->header();
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header->setSortIndicator(column,
                                 m_controller.pictureSortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void PictureListWindow::fitColumnsToContents()
{
    // Each column as wide as what the page shows in it, a long name or
    // address no wider than would crowd the others out.
    if (!m_list->isVisible())
        return;
    // The cap on a column's width is the larger of 120 pixels and two fifths of the viewport
    // width. An 800-pixel viewport caps columns at 320; a 200-pixel one caps them at 120.
    const int widest = qMax(120, m_list->viewport()->width() * 2 / 5);
    for (int column = 0; column < PicturePageModel::ColumnCount; ++column) {
        m_list->resizeColumnToContents(column);
        if (m_list->columnWidth(column) > widest)
            m_list->setColumnWidth(column, widest);
    }
}

void PictureListWindow::showPictureActionsState()
{
    // Actions are enabled only when the current row lies inside the page.
    m_pictureActions->setPictureChosen(currentRow() >= 0 && currentRow() < m_pages.rowCount());
}

void PictureListWindow::deleteCurrentPicture()
{
    const int row = currentRow();
    // The controller decides whether to delete; when it refuses, the selection stays as it was.
    if (!m_controller.deletePicture(row))
        return;
    // The row at the same place, or the last, becomes the current one.
    const int rows = m_pages.rowCount();
    // For example, with 5 rows, deleting row 4 leaves 4 rows, and min(4, 3) makes row 3 current.
    // This is not a quiet selection, so the new row goes to the viewer. An emptied page has no
    // current row.
    if (rows > 0)
        m_list->selectionModel()->setCurrentIndex(m_pages.index(qMin(row, rows - 1), 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PictureListWindow::deleteDraggedPicture()
{
    // This acts on whatever row is current.
    deleteCurrentPicture();
}

void PictureListWindow::Select(bool checked)
{
    // Select and Unselect do nothing unless the list was the last part used and the page has rows.
    // The grid is repainted so its check images show the change.
    if (!m_pictureListFocus || !pageHasRows())
        return;
    m_controller.setPictureChecked(currentRow(), checked);
    m_grid->viewport()->update();
}

void PictureListWindow::selectAll(bool checked)
{
    // Unlike Select, this does not check the focus flag.
    m_controller.setAllPicturesChecked(checked);
    m_grid->viewport()->update();
}

void PictureListWindow::selectSameWebDirectory(bool checked)
{
    // With no current row, row 0 stands in for the current one.
    m_controller.setPicturesCheckedInFolder(qMax(0, currentRow()), checked);
    m_grid->viewport()->update();
}

void PictureListWindow::retryFailures()
{
    const int retried = m_controller.retryFailures();
    // The list is refreshed when something was put back or no failures remain; if failures remain
    // but none were put back, the list stays as it is.
    if (retried > 0 || m_controller.shownSearchView().failures().isEmpty())
        showShownFailures();
    // The button says "try": waiting again is only half of it.
    if (retried > 0)
        Q_EMIT failuresRequeued();
}

void PictureListWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the dock open, and the user is shown a warning instead.
    event->ignore();
    MessageBoxPrompts prompts;
    prompts.setParent(this);
    prompts.warnAbout(QStringLiteral("Lumora"), QStringLiteral("You cannot close this window."));
}

bool PictureListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QModelIndex index = m_grid->indexAt(at);
        // The hit test uses the press position relative to the cell's top-left corner. The press
        // is not consumed, so the view still selects the item.
        if (index.isValid() && m_delegate->hitsCheckImage(at - m_grid->visualRect(index).topLeft())) {
            m_controller.togglePictureChecked(index.row());
            m_grid->viewport()->update();
        }
        return false;
    }
    if ((watched == m_list || watched == m_grid) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The views keep Enter from the shortcuts for themselves: Open, which
        // shows the key in the menus, is given it here.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            m_pictureActions->openPicture();
            return true;
        }
        // S toggles the current row's check only when check boxes are shown and there is a current
        // row. Shift is allowed with it; Ctrl and Alt are not.
        if (key->key() == Qt::Key_S && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            && m_pages.checkBoxesShown() && currentRow() >= 0) {
            m_controller.togglePictureChecked(currentRow());
            m_grid->viewport()->update();
            return true;
        }
    }
    return QDockWidget::eventFilter(watched, event);
}

void PictureListWindow::showFailures()
{
    m_tabs->setCurrentWidget(m_failures);
}
