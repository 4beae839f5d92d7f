/*
 * Lets the person edit the controller's substring lines, one a line, next to the start address.
 * The constructor only builds and wires the widgets. Each time the dialog is shown, showEvent
 * fills the address label from the startAddress callback and the editor from the controller, so
 * text left from an earlier, cancelled opening is replaced. OK passes the editor's text through
 * editorSubstrings and hands the result to the controller; Cancel leaves the controller as it was.
 * The arrow button opens the shown address through m_openPage, which the constructor sets to the
 * desktop's handler.
 */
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
// Each of the four bottom buttons is made here, so none of them becomes an auto-default button
// when it takes focus.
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
    auto *urlCaption = new QLabel(QStringLiteral("of URL:"), this);
    urlCaption->setObjectName(QStringLiteral("Label2"));

    auto *addressFrame = new QFrame(this);
    addressFrame->setObjectName(QStringLiteral("Panel1"));
    addressFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    addressFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_address = new QLabel(addressFrame);
    m_address->setObjectName(QStringLiteral("Label1"));
    // Selectable, so the address can be copied out with the mouse, but not editable.
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long address is cut in the panel, not widening the dialog.
    m_address->setMinimumWidth(1);
    m_address->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *addressRow = new QHBoxLayout(addressFrame);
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

    QPushButton *pasteButton = button(QStringLiteral("&Get from clipboard"), "Button1", this);
    pasteButton->setToolTip(QStringLiteral("Put the copied text in place of the lines"));
    QPushButton *clearButton = button(QStringLiteral("Clea&r"), "Button2", this);
    clearButton->setToolTip(QStringLiteral("Empty the lines: no substrings"));
    QPushButton *okButton = button(QStringLiteral("&OK"), "Button3", this);
    QPushButton *cancelButton = button(QStringLiteral("&Cancel"), "Button4", this);
    connect(pasteButton, &QPushButton::clicked, this, &SubstringsEditor::pasteFromClipboard);
    connect(clearButton, &QPushButton::clicked, this, &SubstringsEditor::clearSubstringBox);
    connect(okButton, &QPushButton::clicked, this, &SubstringsEditor::applySubstrings);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(urlCaption);
    top->addWidget(addressFrame, 1);
    top->addWidget(m_viewPage);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(pasteButton);
    buttons->addWidget(clearButton);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_substrings, 1);
    layout->addLayout(buttons);
    // The size it was made for, grown to what the font needs.
    resize(sizeHint().expandedTo(QSize(442, 312)));
}

void SubstringsEditor::showEvent(QShowEvent *event)
{
    // An unset callback leaves the label empty, and the view button then does nothing.
    m_address->setText(m_startAddress ? m_startAddress() : QString());
    // The lines are rejoined with line breaks, so a list of three substrings fills three editor
    // lines.
    m_substrings->setPlainText(m_controller.substringLines().join(QLatin1Char('\n')));
    m_substrings->setFocus();
    QDialog::showEvent(event);
}

void SubstringsEditor::pasteFromClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    // A clipboard with no text, or only spaces and line breaks, leaves the lines as they are
    // instead of wiping them.
    if (text.trimmed().isEmpty())
        return;
    // Otherwise the whole clipboard text replaces the lines; nothing is appended.
    m_substrings->setPlainText(text);
}

void SubstringsEditor::clearSubstringBox()
{
    m_substrings->clear();
}

void SubstringsEditor::applySubstrings()
{
    // The raw text goes through editorSubstrings before it reaches the controller, and the dialog
    // closes as accepted only after the controller has it.
    m_controller.setSubstrings(editorSubstrings(m_substrings->toPlainText()));
    accept();
}

void SubstringsEditor::openStartPage()
{
    // The desktop reports a failure itself, or nothing happens.
    const QString address = m_address->text().trimmed();
    // fromUserInput turns a bare host such as example.com into an http address; a blank label
    // opens nothing.
    if (!address.isEmpty())
        m_openPage(QUrl::fromUserInput(address));
}
