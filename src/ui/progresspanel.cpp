/*
 * Shows a search's progress as a bar of addresses ended out of addresses found, followed by
 * labelled counters. Each showCounts call takes a fresh SearchCounts and rewrites every label. The
 * panel starts hidden and shows itself once a search has found an address or saved a picture. The
 * last three counters hide while zero; the first three always show.
 */
#include "ui/progresspanel.h"

#include "store/runrecord.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include <limits>

namespace {
constexpr int kBarWidth = 110;

QLabel *counter(QWidget *parent, const char *name, const QString &toolTip)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setToolTip(toolTip);
    return label;
}

// The text is the name then the count, as "Saved 12"; with shownAtZero false a zero count hides
// the label.
void showCounter(QLabel *label, const QString &name, qint64 count, bool shownAtZero = true)
{
    label->setText(QStringLiteral("%1 %2").arg(name).arg(count));
    label->setVisible(shownAtZero || count > 0);
}

// A progress bar holds an int; a search larger than that is shown to scale.
int barValue(qint64 value, qint64 maximum)
{
    constexpr qint64 kLargest = std::numeric_limits<int>::max();
    if (maximum <= kLargest)
        return int(value);
    // Example: value 2147483647 of a maximum of 4294967294 gives 2147483647 * 2147483647 /
    // 4294967294, which is 1073741823, the bar's half-way mark.
    return int(value * kLargest / maximum);
}
} // namespace

ProgressPanel::ProgressPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProgressPanel"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setFixedWidth(kBarWidth);
    m_bar->setTextVisible(true);
    row->addWidget(m_bar);

    m_saved = counter(this, "SavedCount", QStringLiteral("Pictures saved in the search's folder"));
    m_failed = counter(this, "FailedCount",
                       QStringLiteral("Addresses that failed; the list's Failed addresses tab tells why"));
    m_waiting = counter(this, "WaitingCount", QString());
    m_duplicates = counter(this, "DuplicatesCount",
                           QStringLiteral("Pictures not saved again: the search has saved the same bytes before"));
    m_refused = counter(this, "RefusedCount", QStringLiteral("Pictures refused by the size limits of the options"));
    m_skipped = counter(this, "SkippedCount", QStringLiteral("Addresses robots.txt disallows"));
    for (QLabel *label : {m_saved, m_failed, m_waiting, m_duplicates, m_refused, m_skipped})
        row->addWidget(label);
    hide();
}

void ProgressPanel::showCounts(const SearchCounts &counts)
{
    const qint64 found = counts.addressesFound();
    const qint64 ended = counts.addressesEnded();
    // Scaling found against itself gives the bar's top: found itself when it fits an int, else the
    // int maximum.
    const int maximum = barValue(found, found);
    // qMax keeps the range at least 0 to 1, since a 0 to 0 range makes the progress bar show a
    // busy indicator.
    m_bar->setRange(0, qMax(maximum, 1));
    m_bar->setValue(found > 0 ? barValue(ended, found) : 0);
    const QString done = QStringLiteral("%1 of the %2 addresses found so far are done").arg(ended).arg(found);
    if (m_bar->toolTip() != done)
        m_bar->setToolTip(done);

    showCounter(m_saved, QStringLiteral("Saved"), counts.picturesSaved);
    showCounter(m_failed, QStringLiteral("Failed"), counts.picturesFailed);
    // pagesWaiting is widened to qint64 before the sum, so the addition is done in 64 bits.
    showCounter(m_waiting, QStringLiteral("Waiting"), qint64(counts.pagesWaiting) + counts.picturesWaiting);
    // Setting a tool tip sends an event even when it is the same text.
    const QString waiting = QStringLiteral("Addresses found but not yet fetched: %1 pages and %2 pictures")
                                .arg(counts.pagesWaiting)
                                .arg(counts.picturesWaiting);
    if (m_waiting->toolTip() != waiting)
        m_waiting->setToolTip(waiting);
    showCounter(m_duplicates, QStringLiteral("Duplicates"), counts.picturesDuplicated, false);
    showCounter(m_refused, QStringLiteral("Refused"), counts.addressesRefused, false);
    showCounter(m_skipped, QStringLiteral("Skipped"), counts.addressesSkipped, false);
    // A search with nothing found and nothing saved keeps the panel hidden.
    setVisible(found > 0 || counts.picturesSaved > 0);
}
