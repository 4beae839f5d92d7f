#pragma once

#include "net/slotstate.h"
#include "search/steps/slotgaugestate.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>

struct CrawlState;

// What each slot's gauge in the status bar shows, and the only code that
// changes it. The transport reports facts (a request began at an address,
// so many bytes of a declared length came in); the steps of the search
// say when a slot waits, analyses or goes idle. The windows hear changed.
class SlotGauges : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxSlots = 8;

    explicit SlotGauges(const CrawlState &state, QObject *parent = nullptr);

    const SlotGaugeState &gauge(int slotNumber) const { return m_gauges.at(std::size_t(slotNumber)); }

    // A waiting gauge is gray, a working one green; a hidden one forgets
    // its progress. The hint (the address) shows only when hints are on.
    void show(int slotNumber, bool waiting, bool visible, const QString &hint);
    // The gauge turns gray and shows how far the scan's found list is admitted.
    void showAnalysisProgress(int slotNumber, int progress);

    // The transport's facts, shown while slot progress is on.
    void requestBegan(int slotNumber, const QByteArray &address);
    // Without a declared length the gauge stands at 90.
    void bodyReceived(int slotNumber, qint64 bytesReceived, qint64 declaredLength);

Q_SIGNALS:
    void changed(int slotNumber, const SlotGaugeState &gauge);

private:
    const CrawlState &m_state;
    std::array<SlotGaugeState, kMaxSlots + 1> m_gauges{};
};
