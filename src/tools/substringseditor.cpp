#include "tools/substringseditor.h"

#include "html/substrings.h"
#include "search/controller/controller.h"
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
#include <QVBoxLayout>

namespace {
QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter in the editor is a line break, not "OK".
    b->setAutoDefault(false);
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
    addHelpKey(this, QStringLiteral("substrings.html"));

    // Laid out, not placed: at a larger font or in another style every
    // control keeps its own room.
    auto *Label2 = new QLabel(QStringLiteral("of URL:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));

    auto *Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_address = new QLabel(Panel1);
    m_address->setObjectName(QStringLiteral("Label1"));
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long address is cut in the panel, not widening the dialog.
    m_address->setMinimumWidth(1);
    m_address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *addressRow = new QHBoxLayout(Panel1);
    addressRow->setContentsMargins(4, 2, 4, 2);
    addressRow->addWidget(m_address);

    m_viewPage = new QToolButton(this);
    m_viewPage->setObjectName(QStringLiteral("SpeedButton1"));
    m_viewPage->setCursor(Qt::PointingHandCursor);
    m_viewPage->setToolTip(QStringLiteral("View the web page"));
    m_viewPage->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_viewPage->setAutoRaise(true);
    connect(m_viewPage, &QToolButton::clicked, this, &SubstringsEditor::openStartPage);

    m_substrings = new QPlainTextEdit(this);
    m_substrings->setObjectName(QStringLiteral("RichEdit1"));
    // Copied lines keep their breaks: both scroll bars, no wrapping.
    m_substrings->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_substrings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_substrings->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_substrings->setToolTip(QStringLiteral("One substring a line"));

    QPushButton *Button1 = button(QStringLiteral("&Get from clipboard"), "Button1", this);
    Button1->setToolTip(QStringLiteral("Put the copied text in place of the lines"));
    QPushButton *Button2 = button(QStringLiteral("Clea&r"), "Button2", this);
    Button2->setToolTip(QStringLiteral("Empty the lines: no substrings"));
    QPushButton *Button3 = button(QStringLiteral("&OK"), "Button3", this);
    QPushButton *Button4 = button(QStringLiteral("&Cancel"), "Button4", this);
    connect(Button1, &QPushButton::clicked, this, &SubstringsEditor::pasteFromClipboard);
    connect(Button2, &QPushButton::clicked, this, &SubstringsEditor::clearSubstringBox);
    connect(Button3, &QPushButton::clicked, this, &SubstringsEditor::applySubstrings);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(Label2);
    top->addWidget(Panel1, 1);
    top->addWidget(m_viewPage);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_substrings, 1);
    layout->addLayout(buttons);
    // The size it was made for, grown to what the font needs.
    resize(sizeHint().expandedTo(QSize(442, 312)));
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
    m_controller.setSubstrings(editorSubstrings(m_substrings->toPlainText()));
    accept();
}

void SubstringsEditor::openStartPage()
{
    // The desktop reports a failure itself, or nothing happens.
    const QString address = m_address->text().trimmed();
    if (!address.isEmpty())
        m_openPage(QUrl::fromUserInput(address));
}
