/*
 * Shows the end of a search as a bar laid over the top of another widget. showSummary builds the
 * text through textOf, enables the buttons by the summary's folder and counts, and shows the bar.
 * overlay moves the bar beside its host and watches the host's moves and resizes, so placeOverHost
 * keeps it as wide as the host and as tall as its wrapped text. "Open folder" goes through a
 * replaceable opener and falls back to the clipboard and a warning; "Show failures" only emits
 * failuresWanted; closing only hides the bar.
 */
#include "ui/searchendbar.h"

#include "search/views/searchsummary.h"

#include "ui/messageboxprompts.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {
// Hours, minutes and seconds, each padded to two digits: 3725 seconds gives 3725/3600 = 1, 125/60
// = 2 and 5 left over, so "01:02:05". Past 99 hours the hours simply take more digits.
QString durationText(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString picturesText(int count)
{
    // Only exactly 1 takes the singular; 0 reads "0 pictures".
    return count == 1 ? QStringLiteral("1 picture") : QStringLiteral("%1 pictures").arg(count);
}
} // namespace

SearchEndBar::SearchEndBar(QWidget *parent)
    : QFrame(parent)
    , m_openFolder([](const QUrl &folder) { return QDesktopServices::openUrl(folder); })
{
    setObjectName(QStringLiteral("SearchEndBar"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 2, 2, 2);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("SearchEndText"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text keeps a folder path from being read as markup, and the ignored width lets the
    // label shrink with the host and wrap instead of widening the bar.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_text, 1);

    // Side by side, so the bar is no taller than its text: a small window
    // has little height to give.
    m_openFolderButton = new QPushButton(QStringLiteral("&Open folder"), this);
    m_openFolderButton->setObjectName(QStringLiteral("OpenFolderButton"));
    m_showFailuresButton = new QPushButton(QStringLiteral("Show &failures"), this);
    m_showFailuresButton->setObjectName(QStringLiteral("ShowFailuresButton"));
    row->addWidget(m_openFolderButton, 0, Qt::AlignTop);
    row->addWidget(m_showFailuresButton, 0, Qt::AlignTop);

    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(QStringLiteral("CloseSearchEndBar"));
    m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closeButton->setToolTip(QStringLiteral("Close"));
    m_closeButton->setAutoRaise(true);
    row->addWidget(m_closeButton, 0, Qt::AlignTop);

    connect(m_openFolderButton, &QPushButton::clicked, this, [this] {
        // The file manager reports its own failures; without one, the
        // path is handed over some other way.
        if (m_folder.isEmpty() || m_openFolder(QUrl::fromLocalFile(m_folder)))
            return;
        // Reached only with a folder the opener could not open: the path goes to the clipboard
        // before the warning says it is there.
        QGuiApplication::clipboard()->setText(m_folder);
        MessageBoxPrompts prompts;
        prompts.setParent(this);
        prompts.warnAbout(QStringLiteral("Open folder"), noFileManagerText(m_folder));
    });
    connect(m_showFailuresButton, &QPushButton::clicked, this, &SearchEndBar::failuresWanted);
    // Closing only hides the bar; the next showSummary shows it again with new text.
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::hide);
    // Hidden until the first summary.
    hide();
}

QString SearchEndBar::textOf(const SearchSummary &summary, bool stopped)
{
    const SearchCounts &counts = summary.counts;
    // The first line is always there; the counted findings, the skipped lines and the scripts line
    // each appear only when they have something to say.
    QStringList lines;
    lines.append(QStringLiteral("Search %1 after %2: %3 saved in %4")
                     .arg(summary.endWord(stopped).toLower(), durationText(counts.elapsedSeconds),
                          picturesText(counts.picturesSaved), summary.folder));
    QStringList others;
    // Singular and plural are chosen per count: 1 gives "1 address still waiting: Continue (F5)
    // fetches it", 3 gives "3 addresses still waiting: Continue (F5) fetches them".
    if (summary.leftWaiting > 0)
        others.append(QStringLiteral("%1 still waiting: Continue (F5) fetches %2")
                          .arg(summary.leftWaiting == 1 ? QStringLiteral("1 address")
                                                        : QStringLiteral("%1 addresses").arg(summary.leftWaiting),
                               summary.leftWaiting == 1 ? QStringLiteral("it") : QStringLiteral("them")));
    if (counts.picturesFailed > 0)
        others.append(QStringLiteral("%1 failed").arg(counts.picturesFailed));
    if (counts.picturesDuplicated > 0)
        others.append(QStringLiteral("%1 not saved again as duplicates").arg(counts.picturesDuplicated));
    if (counts.pagesUnrendered > 0)
        others.append(QStringLiteral("%1 read without %2 scripts")
                          .arg(counts.pagesUnrendered == 1 ? QStringLiteral("1 page")
                                                           : QStringLiteral("%1 pages").arg(counts.pagesUnrendered),
                               counts.pagesUnrendered == 1 ? QStringLiteral("its") : QStringLiteral("their")));
    if (counts.pagesContained > 0)
        others.append(QStringLiteral("%1 with requests refused")
                          .arg(counts.pagesContained == 1 ? QStringLiteral("1 page")
                                                          : QStringLiteral("%1 pages").arg(counts.pagesContained)));
    // The counted findings share one line, joined by commas and ended by a full stop, e.g. "2
    // failed, 1 not saved again as duplicates."
    if (!others.isEmpty())
        lines.append(others.join(QStringLiteral(", ")) + QLatin1Char('.'));
    const QStringList skipped = summary.windowRefusalLines();
    for (const QString &refusal : skipped)
        lines.append(QStringLiteral("Skipped ") + refusal);
    const QString scripts = summary.windowScriptsLine();
    if (!scripts.isEmpty())
        lines.append(scripts);
    return lines.join(QLatin1Char('\n'));
}

QString SearchEndBar::noFileManagerText(const QString &folder)
{
    return QStringLiteral("No file manager opened the folder\n%1\n\nIts path is on the clipboard: paste it into "
                          "the file manager or terminal you use.")
        .arg(folder);
}

void SearchEndBar::overlay(QWidget *host)
{
    // A sibling laid over it, not a child: the host raising a window of
    // its own must not bring that window over the bar.
    m_host = host;
    // Changing the parent hides a widget, so its visibility is kept here and restored after the
    // move.
    const bool shown = isVisible();
    setParent(host->parentWidget());
    // The filter lets eventFilter follow the host's later resizes and moves.
    host->installEventFilter(this);
    placeOverHost();
    setVisible(shown);
}

void SearchEndBar::placeOverHost()
{
    if (!m_host)
        return;
    const int width = m_host->width();
    // With the wrapping label the height depends on the width, so it is asked for at the host's
    // width; the minimum size hint keeps the buttons from being cut.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry(m_host->x(), m_host->y(), width, qMax(height, minimumSizeHint().height()));
    // Raised each time so siblings shown or raised since do not cover it.
    raise();
}

bool SearchEndBar::eventFilter(QObject *watched, QEvent *event)
{
    // Only while shown: a hidden bar is placed by showEvent when it appears. The event is passed
    // on, never consumed.
    if (watched == m_host && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible())
        placeOverHost();
    return QFrame::eventFilter(watched, event);
}

void SearchEndBar::showEvent(QShowEvent *event)
{
    placeOverHost();
    QFrame::showEvent(event);
}

void SearchEndBar::showSummary(const SearchSummary &summary, bool stopped)
{
    m_folder = summary.folder;
    m_text->setText(textOf(summary, stopped));
    m_openFolderButton->setEnabled(!m_folder.isEmpty());
    // Enabled only when there is something to list: failed pictures, pages read without scripts or
    // pages with refused requests.
    m_showFailuresButton->setEnabled(summary.counts.picturesFailed > 0 || summary.counts.pagesUnrendered > 0
                                     || summary.counts.pagesContained > 0);
    show();
}
