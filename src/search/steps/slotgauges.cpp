/*
 * Keeps one gauge state per fetch slot and emits changed after every edit, passing the whole state
 * so the windows need not ask for it. Slot numbers run from 1 to kMaxSlots, others are ignored,
 * and entry 0 of the array is never written.
 */
#include "search/steps/slotgauges.h"

#include "net/fetchslots.h"
#include "search/steps/crawlstate.h"

static_assert(SlotGauges::kMaxSlots == FetchSlots::kMaxSlots, "one gauge for each fetch slot");

SlotGauges::SlotGauges(const CrawlState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{ }

void SlotGauges::show(int slotNumber, bool waiting, bool visible, const QString &hint)
{
    if (slotNumber < 1 || slotNumber > kMaxSlots)
        return;
    SlotGaugeState &g = m_gauges[std::size_t(slotNumber)];
    g.visible = visible;
    if (!visible)
        g.progress = 0;
    g.colour = waiting ? SlotGaugeState::Gray : SlotGaugeState::Green;
    // With hints off, the gauge keeps whatever hint it had before.
    if (m_state.slotHints)
        g.hint = hint;
    Q_EMIT changed(slotNumber, g);
}

void SlotGauges::showAnalysisProgress(int slotNumber, int progress)
{
    if (slotNumber < 1 || slotNumber > kMaxSlots)
        return;
    SlotGaugeState &g = m_gauges[std::size_t(slotNumber)];
    g.visible = true;
    g.colour = SlotGaugeState::Gray;
    g.progress = progress;
    Q_EMIT changed(slotNumber, g);
}

void SlotGauges::requestBegan(int slotNumber, const QByteArray &address)
{
    if (m_state.showSlotProgress)
        show(slotNumber, true, true, QString::fromLatin1(address));
}

void SlotGauges::bodyReceived(int slotNumber, qint64 bytesReceived, qint64 declaredLength)
{
    if (!m_state.showSlotProgress || slotNumber < 1 || slotNumber > kMaxSlots)
        return;
    SlotGaugeState &g = m_gauges[std::size_t(slotNumber)];
    g.colour = SlotGaugeState::Blue;
    // Example: 512 of 2048 declared bytes gives 25; a declared length of 0 shows 90. The
    // multiplication is done in 64 bits before the division.
    g.progress = declaredLength != 0 ? int(bytesReceived * 100 / declaredLength) : 90;
    Q_EMIT changed(slotNumber, g);
}
