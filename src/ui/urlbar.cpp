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
constexpr int kBoxMargin = 50;
constexpr int kListLines = 12;

// `Panel8` lays its two children out by hand, as placed on the form, and
// tells the bar when its width changes.
class PlacedPanel : public QWidget
{
public:
    PlacedPanel(QWidget *parent, std::function<void()> resized)
        : QWidget(parent)
        , m_resized(std::move(resized))
    {
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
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
    setFixedHeight(kDesignHeight);

    m_Panel8 = new PlacedPanel(this, [this] { Panel8Resize(); });
    m_Panel8->setObjectName(QStringLiteral("Panel8"));
    m_Label4 = new QLabel(QStringLiteral("URL:"), m_Panel8);
    m_Label4->setObjectName(QStringLiteral("Label4"));
    m_Label4->adjustSize();
    m_ComboBox1 = new QComboBox(m_Panel8);
    m_ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    m_ComboBox1->setEditable(true);
    // The history decides what the list holds, not the Enter key.
    m_ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    m_ComboBox1->setMaxVisibleItems(kListLines);
    m_ComboBox1->setToolTip(QStringLiteral("The URL of the website you want to access"));
    connect(m_ComboBox1, &QComboBox::editTextChanged, this, &UrlBar::urlEdited);

    m_Panel9 = new QWidget(this);
    m_Panel9->setObjectName(QStringLiteral("Panel9"));
    m_Panel9->setFixedWidth(kIndicatorWidth);
    m_Image4 = new QToolButton(m_Panel9);
    m_Image4->setObjectName(QStringLiteral("Image4"));
    m_Image4->setAutoRaise(true);
    m_Image4->setCursor(Qt::PointingHandCursor);
    m_Image4->setToolTip(QStringLiteral("Set the sub strings"));
    connect(m_Image4, &QToolButton::clicked, this, &UrlBar::Image4Click);
    auto *indicator = new QHBoxLayout(m_Panel9);
    indicator->setContentsMargins(0, 0, 0, 0);
    indicator->addWidget(m_Image4);
    showSubstringsFace(false);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    row->addWidget(m_Panel8, 1);
    row->addWidget(m_Panel9);
    Panel8Resize();
}

void UrlBar::Panel8Resize()
{
    const int innerHeight = m_Panel8->height();
    const int boxHeight = std::min(m_ComboBox1->sizeHint().height(), std::max(innerHeight, 0));
    m_Label4->move(kLabelLeft, (innerHeight - m_Label4->height()) / 2);
    m_ComboBox1->setGeometry(kBoxLeft, (innerHeight - boxHeight) / 2,
                             std::max(m_Panel8->width() - m_Label4->width() - kBoxMargin, 0), boxHeight);
}

void UrlBar::showUrlHistory(const QStringList &entries, const QString &editText)
{
    const QSignalBlocker quiet(m_ComboBox1);
    m_ComboBox1->clear();
    m_ComboBox1->addItems(entries);
    m_ComboBox1->setEditText(editText);
}

void UrlBar::showSubstringsFace(bool on)
{
    m_substringsOn = on;
    m_Image4->setIcon(SubstringsFace(on));
    m_Image4->setIconSize(QSize(kIndicatorWidth - 10, kDesignHeight - 6));
}
