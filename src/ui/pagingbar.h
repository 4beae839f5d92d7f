#pragma once

#include <QWidget>

class QComboBox;
class QToolButton;
class QPushButton;
class Controller;
class PicturePageModel;

// The bar under the picture list: "|<", "<", ">", ">|", the page box and
// "Go". It drives the page model and shows its page.
class PagingBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 26;

    explicit PagingBar(Controller &controller, QWidget *parent = nullptr);

    QComboBox *pageBox() const { return m_pageBox; }
    QToolButton *firstButton() const { return m_first; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *lastButton() const { return m_last; }
    QPushButton *goButton() const { return m_go; }

    // RebuildPageBox.
    void rebuildPageBox(qint64 pageCount, bool shown);
    void showPageNumber(qint64 page);
    // "Go": a text that is no page puts the current page back in the box.
    void goToTypedPage();

private:
    // Chosen or typed in the box: a refused entry stays as it is.
    void pageBoxEntered();

    Controller &m_controller;
    const PicturePageModel &m_pages;
    QToolButton *m_first = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_last = nullptr;
    QComboBox *m_pageBox = nullptr;
    QPushButton *m_go = nullptr;
};
