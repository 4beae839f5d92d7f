/*
 * A row of first, previous, next and last buttons, an editable page box and Go that sends page
 * requests to the Controller and mirrors the PicturePageModel. The model's pageBoxRebuilt signal
 * refills the box and shows or hides the bar, and its pageShown signal writes the current page
 * into the box. Typed numbers go through Controller::showPicturePageNumber, and only Go restores
 * the current page when a request is refused.
 */
#include "ui/pagingbar.h"

#include "search/controller/controller.h"
#include "search/views/picturepagemodel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <initializer_list>

namespace {
QToolButton *pageButton(const QString &text, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    return button;
}
} // namespace

PagingBar::PagingBar(Controller &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_pages(controller.picturePages())
{
    setObjectName(QStringLiteral("PagingBar"));
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    m_first = pageButton(QStringLiteral("|<"), this);
    m_previous = pageButton(QStringLiteral("<"), this);
    m_next = pageButton(QStringLiteral(">"), this);
    m_last = pageButton(QStringLiteral(">|"), this);
    m_pageBox = new QComboBox(this);
    m_pageBox->setEditable(true);
    // Enter does not add the typed text to the items, which stay exactly 1 to pageCount.
    m_pageBox->setInsertPolicy(QComboBox::NoInsert);
    m_pageBox->setMinimumContentsLength(5);
    m_go = new QPushButton(QStringLiteral("Go"), this);
    for (QWidget *w : std::initializer_list<QWidget *>{m_first, m_previous, m_next, m_last, m_pageBox, m_go})
        row->addWidget(w);
    row->addStretch(1);

    connect(m_first, &QToolButton::clicked, this, [this] { m_controller.showPicturePage(PageCommand::First); });
    connect(m_previous, &QToolButton::clicked, this, [this] { m_controller.showPicturePage(PageCommand::Previous); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_controller.showPicturePage(PageCommand::Next); });
    connect(m_last, &QToolButton::clicked, this, [this] { m_controller.showPicturePage(PageCommand::Last); });
    connect(m_go, &QPushButton::clicked, this, &PagingBar::goToTypedPage);
    // Both picking an item from the popup and pressing Enter in the edit field run pageBoxEntered.
    connect(m_pageBox, &QComboBox::activated, this, &PagingBar::pageBoxEntered);
    connect(m_pageBox->lineEdit(), &QLineEdit::returnPressed, this, &PagingBar::pageBoxEntered);
    connect(&m_pages, &PicturePageModel::pageBoxRebuilt, this, &PagingBar::rebuildPageBox);
    connect(&m_pages, &PicturePageModel::pageShown, this, &PagingBar::showPageNumber);
    // Fills the box from the model's present state rather than waiting for the first
    // pageBoxRebuilt.
    rebuildPageBox(m_pages.pageCount(), m_pages.pagingBarShown());
}

void PagingBar::rebuildPageBox(qint64 pageCount, bool shown)
{
    setVisible(shown);
    // Keeps the box's own signals quiet while its items and text are replaced.
    const QSignalBlocker quiet(m_pageBox);
    m_pageBox->clear();
    QStringList numbers;
    // One item per page: pageCount 3 gives "1", "2", "3" and ends with the text "3". With zero
    // pages there are no items and the text is "0".
    numbers.reserve(int(pageCount));
    for (qint64 page = 1; page <= pageCount; ++page)
        numbers.append(QString::number(page));
    m_pageBox->addItems(numbers);
    m_pageBox->setEditText(QString::number(pageCount));
}

void PagingBar::showPageNumber(qint64 page)
{
    // Writing the model's page into the box must not echo back as a new request.
    const QSignalBlocker quiet(m_pageBox);
    m_pageBox->setEditText(QString::number(page));
}

void PagingBar::goToTypedPage()
{
    bool whole = false;
    // Surrounding spaces are trimmed, so " 12 " reads as 12; "12a" or an empty box sets whole to
    // false.
    const qint64 page = m_pageBox->currentText().trimmed().toLongLong(&whole);
    // A text that is not a number, or a page the controller refuses, puts the model's current page
    // back in the box.
    if (!whole || !m_controller.showPicturePageNumber(page))
        showPageNumber(m_pages.currentPage());
}

void PagingBar::pageBoxEntered()
{
    bool whole = false;
    const qint64 page = m_pageBox->currentText().trimmed().toLongLong(&whole);
    // Unlike Go, a failure here leaves the typed text as it is.
    if (whole)
        m_controller.showPicturePageNumber(page);
}
