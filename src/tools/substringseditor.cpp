#include "tools/substringseditor.h"

#include "html/substrings.h"
#include "search/controller.h"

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

TForm3::TForm3(Controller &controller, std::function<QString()> startAddress, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_controller(controller)
    , m_startAddress(std::move(startAddress))
    , m_openPage([](const QUrl &page) { QDesktopServices::openUrl(page); })
{
    setObjectName(QStringLiteral("TForm3"));
    setWindowTitle(QStringLiteral("Substrings editor"));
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
    m_Label1 = new QLabel(Panel1);
    m_Label1->setObjectName(QStringLiteral("Label1"));
    m_Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *addressRow = new QHBoxLayout(Panel1);
    addressRow->setContentsMargins(4, 0, 4, 0);
    addressRow->addWidget(m_Label1);

    m_SpeedButton1 = new QToolButton(this);
    m_SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    m_SpeedButton1->setGeometry(408, 8, 25, 25);
    m_SpeedButton1->setCursor(Qt::PointingHandCursor);
    m_SpeedButton1->setToolTip(QStringLiteral("View the web page"));
    m_SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    m_SpeedButton1->setAutoRaise(true);
    connect(m_SpeedButton1, &QToolButton::clicked, this, &TForm3::SpeedButton1Click);

    m_RichEdit1 = new QPlainTextEdit(this);
    m_RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    m_RichEdit1->setGeometry(8, 56, 425, 201);
    // Copied lines keep their breaks: both scroll bars, no wrapping.
    m_RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    QPushButton *Button1 = button("&Get from clipboard", "Button1", {8, 272}, this);
    QPushButton *Button2 = button("Clea&r", "Button2", {128, 272}, this);
    QPushButton *Button3 = button("&Ok", "Button3", {288, 272}, this);
    QPushButton *Button4 = button("&Cancel", "Button4", {368, 272}, this);
    // Enter in the editor is a line break, not "&Ok".
    for (QPushButton *b : {Button1, Button2, Button3, Button4})
        b->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm3::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm3::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

void TForm3::showEvent(QShowEvent *event)
{
    m_Label1->setText(m_startAddress ? m_startAddress() : QString());
    m_RichEdit1->setPlainText(m_controller.searchExtras().substringLines.join(QLatin1Char('\n')));
    m_RichEdit1->setFocus();
    QDialog::showEvent(event);
}

void TForm3::Button1Click()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.trimmed().isEmpty())
        return;
    m_RichEdit1->setPlainText(text);
}

void TForm3::Button2Click()
{
    m_RichEdit1->clear();
}

void TForm3::Button3Click()
{
    m_controller.setSubstrings(EditorSubstrings(m_RichEdit1->toPlainText()));
    accept();
}

void TForm3::SpeedButton1Click()
{
    // The desktop reports a failure itself, or nothing happens.
    const QString address = m_Label1->text().trimmed();
    if (!address.isEmpty())
        m_openPage(QUrl::fromUserInput(address));
}
