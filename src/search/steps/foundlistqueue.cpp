#include "search/steps/foundlistqueue.h"

#include "search/steps/slotgauges.h"
#include "net/fetchslots.h"
#include "search/controller/crawldisplay.h"
#include "search/steps/crawlstate.h"
#include "search/steps/foundrecordadmission.h"

#include <QElapsedTimer>
#include <QMetaObject>

FoundListQueue::FoundListQueue(const Parts &parts, Fault onFault)
    : m_(parts)
    , m_onFault(std::move(onFault))
{ }

void FoundListQueue::admit(int slot, QList<QByteArray> found, int level, std::function<void()> then)
{
    m_.display.setStatus(StatusAnalysing, QStringLiteral("Thread%1 Analysing..").arg(slot));
    m_lists.push_back(FoundList{slot, std::move(found), level, 0, std::move(then)});
    if (!m_inSlice && !m_slicePosted)
        runSlice();
}

void FoundListQueue::postSlice()
{
    if (m_slicePosted)
        return;
    m_slicePosted = true;
    // A posted event, not a timer: whatever was posted before it (a Stop
    // among them) runs first, in order.
    QMetaObject::invokeMethod(
        &m_sliceOwner,
        [this] {
            m_slicePosted = false;
            runSlice();
        },
        Qt::QueuedConnection);
}

void FoundListQueue::runSlice()
{
    m_inSlice = true;
    try {
        admitSome();
    } catch (const std::exception &error) {
        // The run stops: what it had not admitted is not admitted.
        m_lists.clear();
        m_inSlice = false;
        m_onFault(QString::fromUtf8(error.what()));
        return;
    }
    m_inSlice = false;
    if (!m_lists.empty())
        postSlice();
}

void FoundListQueue::admitSome()
{
    QElapsedTimer slice;
    slice.start();
    while (!m_lists.empty()) {
        // Stopped or finished between two slices (or by a list's
        // completion): the rest is not admitted, and its requests were put
        // back by the stop.
        if (!m_.state.phase.going()) {
            m_lists.clear();
            return;
        }
        FoundList &list = m_lists.front();
        bool sliceOver = false;
        while (list.next < list.found.size() && !sliceOver) {
            const qsizetype i = list.next++;
            if (m_.state.showSlotProgress && i % 5 == 0)
                m_.gauges.showAnalysisProgress(list.slot, int(i * 100 / list.found.size()));
            // Admission counts levels from the scanned page.
            m_.admission.admitFoundRecord(list.found[i], list.level - 1);
            // Every few milliseconds, not after every record: most lists
            // take less than one slice.
            sliceOver = slice.elapsed() >= m_sliceMs;
        }
        if (list.next < list.found.size())
            return;
        FoundList done = std::move(list);
        m_lists.pop_front();
        m_.display.setStatus(StatusIdle, QStringLiteral("Thread%1 Start to connect..").arg(done.slot));
        if (done.then)
            done.then();
        if (sliceOver || slice.elapsed() >= m_sliceMs)
            return;
    }
}
