#pragma once

#include "render/renderprotocol.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QProcess;

// The crawl's side of the render helper (lumora-render): starts it, hands
// it one page at a time and answers each page exactly once, rendered or
// with the reason it was not. A page that runs over its time or the helper
// that grows past its memory bound is killed with all its processes; the
// helper is started again for the next page, as it is after dying.
class PageRenderer : public QObject
{
    Q_OBJECT
public:
    struct Bounds
    {
        // Beyond the page's own time bound, for the helper to start and
        // answer.
        int graceMs = 8000;
        qint64 memoryBytes = qint64(2) << 30;
        int memoryCheckMs = 100;
    };
    explicit PageRenderer(QString helperPath);
    PageRenderer(QString helperPath, Bounds bounds);
    ~PageRenderer() override;

    using Answered = std::function<void(const RenderAnswer &)>;
    // One page at a time: a second request while one runs is answered at
    // once with an error.
    void render(const RenderRequest &request, Answered answered);
    bool busy() const { return bool(m_answered); }
    // Ends the page in flight without answering it (the search stopped)
    // and stops the helper; the next page starts a new one.
    void cancel();
    // The helper's peak resident memory (with its children) so far.
    qint64 peakMemoryBytes() const { return m_peakBytes; }

    // Where the helper is: beside the program, else where the build put it;
    // empty when there is none, with the reason in why.
    static QString locateHelper(QString *why = nullptr);

private:
    bool ensureHelper(const RenderRequest &request, QString &error);
    void readAnswers();
    void checkMemory();
    void helperEnded();
    void killHelper();
    void answer(const RenderAnswer &answer);

    QString m_helperPath;
    Bounds m_bounds;
    std::unique_ptr<QProcess> m_helper;
    // The search's proxy the running helper served first (host:port user).
    QString m_helperProxy;
    QByteArray m_pending;
    Answered m_answered;
    QTimer m_timeBound;
    QTimer m_memoryWatch;
    qint64 m_peakBytes = 0;
};
