#include "tools/substringseditor.h"

#include "html/substrings.h"
#include "search/controller.h"
#include "ui/helpwindow.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace {
QPushButton *button(const char *caption, const char *name, QPoint place, QWidget *parent)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->move(place);
    b->resize(std::max(b->sizeHint().width(), 75), 25);
    return b;
}
} // namespace

SubstringsEditor::SubstringsEditor(Controller &controller, std::function<QString()> startAddress, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_controller(controller)
    , m_startAddress(std::move(startAddress))
    , m_openPage([](const QUrl &page) { QDesktopServices::openUrl(page); })
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("Substrings editor"));
    AddHelpKey(this, QStringLiteral("substrings.html"));
    setFixedSize(442, 312);

    auto *Label2 = new QLabel(QStringLiteral("of URL:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Right-aligned up to the address panel, for fonts wider than the design's.
    Label2->setGeometry(2, 8, 44, 25);
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(48, 8, 353, 25);
    m_address = new QLabel(Panel1);
    m_address->setObjectName(QStringLiteral("Label1"));
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *addressRow = new QHBoxLayout(Panel1);
    addressRow->setContentsMargins(4, 0, 4, 0);
    addressRow->addWidget(m_address);

    m_viewPage = new QToolButton(this);
    m_viewPage->setObjectName(QStringLiteral("SpeedButton1"));
    m_viewPage->setGeometry(408, 8, 25, 25);
    m_viewPage->setCursor(Qt::PointingHandCursor);
    m_viewPage->setToolTip(QStringLiteral("View the web page"));
    m_viewPage->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_viewPage->setAutoRaise(true);
    connect(m_viewPage, &QToolButton::clicked, this, &SubstringsEditor::openStartPage);

    m_substrings = new QPlainTextEdit(this);
    m_substrings->setObjectName(QStringLiteral("RichEdit1"));
    m_substrings->setGeometry(8, 56, 425, 201);
    // Copied lines keep their breaks: both scroll bars, no wrapping.
    m_substrings->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_substrings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_substrings->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    QPushButton *Button1 = button("&Get from clipboard", "Button1", {8, 272}, this);
    QPushButton *Button2 = button("Clea&r", "Button2", {128, 272}, this);
    QPushButton *Button3 = button("&Ok", "Button3", {288, 272}, this);
    QPushButton *Button4 = button("&Cancel", "Button4", {368, 272}, this);
    // Enter in the editor is a line break, not "&Ok".
    for (QPushButton *b : {Button1, Button2, Button3, Button4})
        b->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &SubstringsEditor::pasteFromClipboard);
    connect(Button2, &QPushButton::clicked, this, &SubstringsEditor::clearSubstringBox);
    connect(Button3, &QPushButton::clicked, this, &SubstringsEditor::applySubstrings);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

void SubstringsEditor::showEvent(QShowEvent *event)
{
    m_address->setText(m_startAddress ? m_startAddress() : QString());
    m_substrings->setPlainText(m_controller.substringLines().join(QLatin1Char('\n')));
    m_substrings->setFocus();
    QDialog::showEvent(event);
}

void SubstringsEditor::pasteFromClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.trimmed().isEmpty())
        return;
    m_substrings->setPlainText(text);
}

void SubstringsEditor::clearSubstringBox()
{
    m_substrings->clear();
}

void SubstringsEditor::applySubstrings()
{
    m_controller.setSubstrings(EditorSubstrings(m_substrings->toPlainText()));
    accept();
}

void SubstringsEditor::openStartPage()
{
    // The desktop reports a failure itself, or nothing happens.
    const QString address = m_address->text().trimmed();
    if (!address.isEmpty())
        m_openPage(QUrl::fromUserInput(address));
}
