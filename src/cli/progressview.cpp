#include "cli/progressview.h"

#include "search/controller.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace {
int terminalWidth(std::FILE *out)
{
    winsize size{};
    if (ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 20)
        return size.ws_col;
    return 80;
}
} // namespace

ProgressView::ProgressView(Controller &controller, Mode mode, std::FILE *out, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_mode(mode)
    , m_out(out)
{
    m_counters = controller.countersText();
    if (mode == Mode::Quiet)
        return;
    connect(&controller, &Controller::countersChanged, this, [this](const QString &text) {
        m_counters = text;
        if (m_mode == Mode::Live)
            redrawSoon();
    });
    connect(&controller, &Controller::speedChanged, this, [this](const QString &text) { m_speed = text; });
    connect(&controller, &Controller::timesChanged, this, [this](const QString &text) {
        m_times = text;
        tick();
    });
    connect(&controller, &Controller::statusChanged, this, [this](int, const QString &text) {
        m_status = text;
        if (m_mode == Mode::Live)
            redrawSoon();
    });
    connect(&controller, &Controller::slotGaugeChanged, this, [this] {
        if (m_mode == Mode::Live)
            redrawSoon();
    });
}

ProgressView::Mode ProgressView::modeFor(std::FILE *out, bool quiet)
{
    if (quiet)
        return Mode::Quiet;
    return isatty(fileno(out)) ? Mode::Live : Mode::Lines;
}

QString ProgressView::lineText() const
{
    QString busy;
    const int slotCount = qBound(1, m_controller.searchParameters().thread_num, Controller::kMaxSlots);
    for (int slot = 1; slot <= slotCount; ++slot)
        busy += m_controller.slotBusy(slot) ? QString::number(slot) : QStringLiteral(".");
    QString text = m_counters;
    if (!m_speed.isEmpty())
        text += QStringLiteral("  ") + m_speed;
    if (!m_times.isEmpty())
        text += QStringLiteral("  ") + m_times;
    text += QStringLiteral("  [") + busy + QLatin1Char(']');
    return text;
}

void ProgressView::redraw()
{
    QString text = lineText();
    if (!m_status.isEmpty())
        text += QStringLiteral("  ") + m_status.simplified();
    const int width = terminalWidth(m_out) - 1;
    if (text.size() > width)
        text.truncate(width);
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

void ProgressView::tick()
{
    if (m_mode == Mode::Live) {
        redraw();
        return;
    }
    const QString text = lineText();
    if (m_counters == m_lastPrinted)
        return;
    m_lastPrinted = m_counters;
    std::fprintf(m_out, "%s\n", qPrintable(text));
    std::fflush(m_out);
}

void ProgressView::clearLine()
{
    if (m_mode == Mode::Live && m_lineShown) {
        std::fputs("\r\033[K", m_out);
        std::fflush(m_out);
        m_lineShown = false;
    }
}

void ProgressView::finish()
{
    clearLine();
}
