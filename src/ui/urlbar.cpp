/*
 * Builds the URL bar as a sunken frame holding two panels side by side: a stretching panel where
 * the "URL:" label and the editable URL box are placed by hand, and a fixed-width panel holding
 * the substrings indicator button. The left panel calls layOutUrlPanel on every resize, so the box
 * follows the bar's width. The box's list is refilled from the history without emitting urlEdited,
 * and the indicator's icon is swapped together with the flag that substringsFaceOn reports.
 */
#include "ui/urlbar.h"

#include "ui/icons.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {
constexpr int kLabelLeft = 8;
constexpr int kBoxLeft = 40;
// Room the box leaves beside the label's width, taken off the panel's width in layOutUrlPanel.
constexpr int kBoxMargin = 50;
// Rows the drop-down list shows before it scrolls.
constexpr int kListLines = 12;

// `Panel8` lays its two children out by hand, as placed on the form, and
// tells the bar when its width changes.
class PlacedPanel : public QWidget
{
public:
    PlacedPanel(QWidget *parent, std::function<void()> resized)
        : QWidget(parent)
        , m_resized(std::move(resized))
    { }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Called after the base handler, so width() and height() already hold the new size when
        // the children are placed.
        m_resized();
    }

private:
    std::function<void()> m_resized;
};
} // namespace

UrlBar::UrlBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel4"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);

    m_urlPanel = new PlacedPanel(this, [this] { layOutUrlPanel(); });
    m_urlPanel->setObjectName(QStringLiteral("Panel8"));
    m_urlLabel = new QLabel(QStringLiteral("URL:"), m_urlPanel);
    m_urlLabel->setObjectName(QStringLiteral("Label4"));
    m_urlLabel->adjustSize();
    m_url = new QComboBox(m_urlPanel);
    m_url->setObjectName(QStringLiteral("ComboBox1"));
    m_url->setEditable(true);
    // The history decides what the list holds, not the Enter key.
    m_url->setInsertPolicy(QComboBox::NoInsert);
    m_url->setMaxVisibleItems(kListLines);
    m_url->setToolTip(QStringLiteral("The URL of the website you want to access"));
    connect(m_url, &QComboBox::editTextChanged, this, &UrlBar::urlEdited);
    // The design's height, or the box's own at a larger font.
    setFixedHeight(std::max(kDesignHeight, m_url->sizeHint().height() + 2 * frameWidth() + 1));

    m_indicatorPanel = new QWidget(this);
    m_indicatorPanel->setObjectName(QStringLiteral("Panel9"));
    m_indicatorPanel->setFixedWidth(kIndicatorWidth);
    m_substringsIndicator = new QToolButton(m_indicatorPanel);
    m_substringsIndicator->setObjectName(QStringLiteral("Image4"));
    m_substringsIndicator->setAutoRaise(true);
    m_substringsIndicator->setCursor(Qt::PointingHandCursor);
    m_substringsIndicator->setToolTip(QStringLiteral("Set the substrings"));
    connect(m_substringsIndicator, &QToolButton::clicked, this, &UrlBar::substringsIndicatorClicked);
    auto *indicator = new QHBoxLayout(m_indicatorPanel);
    indicator->setContentsMargins(0, 0, 0, 0);
    indicator->addWidget(m_substringsIndicator);
    // Gives the button its icon, and sets the flag to off, before the bar is first shown.
    showSubstringsFace(false);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    row->addWidget(m_urlPanel, 1);
    row->addWidget(m_indicatorPanel);
    // The panel has no final size yet; its first resize event places the children again.
    layOutUrlPanel();
}

void UrlBar::layOutUrlPanel()
{
    const int innerHeight = m_urlPanel->height();
    // The box never grows past the panel's height, and the height is never negative: a hint of 24
    // in a 21-pixel panel gives 21.
    const int boxHeight = std::min(m_url->sizeHint().height(), std::max(innerHeight, 0));
    m_urlLabel->move(kLabelLeft, (innerHeight - m_urlLabel->height()) / 2);
    // A label wider than the design's (a larger font) pushes the box along.
    const int boxLeft = std::max(kBoxLeft, kLabelLeft + m_urlLabel->width() + 4);
    // With a 400-pixel panel and a 28-pixel label, boxLeft is 40 and the width is 400 - 28 - 50 =
    // 322; a 40-pixel label moves boxLeft to 52 and the width drops by the extra 12 as well, to
    // 298.
    m_url->setGeometry(boxLeft, (innerHeight - boxHeight) / 2,
                       std::max(m_urlPanel->width() - m_urlLabel->width() - kBoxMargin - (boxLeft - kBoxLeft), 0),
                       boxHeight);
}

void UrlBar::showUrlHistory(const QStringList &entries, const QString &editText)
{
    // Blocks editTextChanged while clear, addItem and setEditText run, so refilling the box is not
    // reported as a user edit through urlEdited.
    const QSignalBlocker quiet(m_url);
    m_url->clear();
    // The history keeps the oldest first; the list shows the newest on top.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry)
        m_url->addItem(*entry);
    m_url->setEditText(editText);
}

void UrlBar::showSubstringsFace(bool on)
{
    m_substringsOn = on;
    m_substringsIndicator->setIcon(substringsFace(on));
    // With the design sizes this gives a 48 x 19 icon.
    m_substringsIndicator->setIconSize(QSize(kIndicatorWidth - 10, kDesignHeight - 6));
}
