#include "cli/progressview.h"

#include "search/controller/controller.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {
// The columns of the terminal out writes to; 0 when it is none, or when it
// does not say.
int terminalWidth(std::FILE *out)
{
    winsize size{};
    if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 0;
}

// An address in a status text keeps its start and its end (the host and
// the file name), losing the middle.
QString shortenedInTheMiddle(const QString &text, int room)
{
    const QString mark = QStringLiteral("...");
    if (text.size() <= room)
        return text;
    if (room <= mark.size())
        return QString();
    const int keep = room - int(mark.size());
    const int head = (keep + 1) / 2;
    return text.left(head) + mark + text.right(keep - head);
}

// Shortened below this, a status text says nothing.
constexpr int kShortestStatus = 16;
} // namespace

ProgressView::ProgressView(Controller &controller, Mode mode, std::FILE *out, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_mode(mode)
    , m_out(out)
{
    m_counters = controller.countersText();
    if (mode == Mode::None)
        return;
    connect(&controller, &Controller::countersChanged, this, [this](const QString &text) {
        m_counters = text;
        if (m_mode == Mode::Bar)
            redrawSoon();
    });
    connect(&controller, &Controller::speedChanged, this, [this](const QString &text) { m_speed = text; });
    connect(&controller, &Controller::timesChanged, this, [this](const QString &text) {
        m_times = text;
        if (m_mode == Mode::Bar)
            redrawSoon();
    });
    connect(&controller, &Controller::statusChanged, this, [this](int, const QString &text) {
        m_status = text.simplified();
        if (m_mode == Mode::Bar)
            redrawSoon();
    });
    connect(&controller, &Controller::slotGaugeChanged, this, [this] {
        if (m_mode == Mode::Bar)
            redrawSoon();
    });
    // The counters change with every address; a log wants a line a second
    // at most, and none while nothing changes.
    m_everySecond.setInterval(1000);
    connect(&m_everySecond, &QTimer::timeout, this, [this] {
        if (m_mode == Mode::Bar)
            redraw();
        else
            printLine();
    });
    m_everySecond.start();
}

ProgressView::Mode ProgressView::defaultFor(std::FILE *out)
{
    return isatty(fileno(out)) ? Mode::Bar : Mode::Lines;
}

QString ProgressView::slotsText() const
{
    QString busy;
    const int slotCount = qBound(1, m_controller.searchParameters().slotCount, Controller::kMaxSlots);
    for (int slot = 1; slot <= slotCount; ++slot)
        busy += m_controller.slotBusy(slot) ? QString::number(slot) : QStringLiteral(".");
    return QLatin1Char('[') + busy + QLatin1Char(']');
}

QString ProgressView::fitLine(const QString &counters, const QString &speed, const QString &times,
                              const QString &busySlots, const QString &status, int width)
{
    const QString gap = QStringLiteral("  ");
    // Left out from the end of this list first, while the line is too long.
    QStringList parts{counters};
    for (const QString &part : {speed, times, busySlots}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    const auto joined = [&] { return parts.join(gap); };
    if (width <= 0)
        return status.isEmpty() ? joined() : joined() + gap + status;
    while (true) {
        QString line = joined();
        const int room = width - int(line.size()) - int(gap.size());
        if (!status.isEmpty() && room >= std::min<int>(kShortestStatus, int(status.size())))
            return line + gap + shortenedInTheMiddle(status, room);
        if (line.size() <= width && (status.isEmpty() || parts.size() == 1))
            return line;
        if (parts.size() == 1)
            return line.left(width);
        parts.removeLast();
    }
}

void ProgressView::redraw()
{
    // One column is left free: a line that fills the last one wraps on
    // some terminals.
    const int columns = terminalWidth(m_out);
    const QString text = fitLine(m_counters, m_speed, m_times, slotsText(), m_status, columns > 0 ? columns - 1 : 0);
    std::fprintf(m_out, "\r\033[K%s", qPrintable(text));
    std::fflush(m_out);
    m_lineShown = true;
    m_sinceRedraw.start();
}

void ProgressView::redrawSoon()
{
    if (m_sinceRedraw.isValid() && m_sinceRedraw.elapsed() < 100)
        return;
    redraw();
}

void ProgressView::printLine()
{
    if (m_counters == m_lastPrinted)
        return;
    m_lastPrinted = m_counters;
    std::fprintf(m_out, "%s\n", qPrintable(fitLine(m_counters, m_speed, m_times, slotsText(), QString(), 0)));
    std::fflush(m_out);
}

void ProgressView::clearLine()
{
    if (m_mode == Mode::Bar && m_lineShown) {
        std::fputs("\r\033[K", m_out);
        std::fflush(m_out);
        m_lineShown = false;
    }
}

void ProgressView::finish()
{
    m_everySecond.stop();
    clearLine();
}
