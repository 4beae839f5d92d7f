#pragma once

#include "net/robotsrules.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

class FetchSlots;
class HttpClient;
struct SearchParameters;

// The manners of a run towards each server: how many of its requests run at
// once, how long it has between the starts of two, the rest it asked for
// (429 or 503 with Retry-After), and, when the user wants it obeyed, its
// robots.txt, read once per run before the first address the crawl found
// there. robots.txt is a request of its host like any other: it takes one of
// the host's slots and the delay runs from its start. A host is the start of
// its addresses: scheme, host and port, up to the first "/".
//
// With the default settings nothing is held back until a server asks for a
// rest, and open() tells the scheduler so: it then takes the first waiting
// record without looking at its host.
class HostGate : public QObject
{
    Q_OBJECT

public:
    // robots.txt is kept up to this size; the rest of it is not read.
    static constexpr qint64 kRobotsBytes = 512 * 1024;

    explicit HostGate(FetchSlots &fetch, QObject *parent = nullptr);
    ~HostGate() override;

    // A run begins with these settings: nothing of an earlier run counts
    // (its robots.txt requests still running are dropped).
    void runStarted(const SearchParameters &parameters);
    // Stop: nothing is woken any more.
    void runEnded();

    bool open() const { return !m_limiting && m_restingUntil.isEmpty(); }

    enum class Verdict
    {
        Go, // the address may be asked for now
        Held, // its host is busy, resting, or reading its robots.txt
        Forbidden, // robots.txt forbids it
    };
    // Asking may begin the host's robots.txt request.
    Verdict verdict(const QByteArray &address);
    // With robots.txt obeyed and its host's not read yet, reads it and
    // runs then once it is known (also when it could not be read), before
    // any other host is woken; true when it does. False: go on at once.
    bool readRobotsFirst(const QByteArray &address, std::function<void()> then);
    // The first request of a search: once its host's robots.txt is read
    // when that is obeyed, and then once the host's slots and delay let it
    // go. Its rules do not apply: the start address is the user's choice.
    // then runs at once when nothing holds it back.
    void admitFirst(const QByteArray &address, std::function<void()> then);
    // A request to the address's host has started.
    void started(const QByteArray &address);
    // The server asked to be left alone this long.
    void rest(const QByteArray &address, qint64 milliseconds);
    // Whether robots.txt, obeyed and read for the address's host, forbids
    // it. Asks for nothing: for requests beside the crawl's own (a page's
    // style sheets), which never wait for a host.
    bool forbids(const QByteArray &address) const;
    // Something will let a held host go later (or the first request is yet
    // to start): the run waits for it instead of finishing.
    bool holdsBack() const;

    // "http://h:8080/" of "http://h:8080/a/b.jpg".
    static QByteArray hostOf(QByteArrayView address);
    // The smallest address after every address of the host (the waiting
    // tables are read in address order, a host's addresses side by side).
    static QByteArray pastHost(const QByteArray &host);

Q_SIGNALS:
    // A held host may go now: the slots are filled again.
    void hostFreed();

private:
    struct Robots
    {
        QPointer<HttpClient> client; // while its request runs
        RobotsRules rules;
        std::vector<std::function<void()>> then; // waiting for the rules
    };

    qint64 now() const { return m_clock.elapsed(); }
    void wakeAt(qint64 due);
    // When the host may be asked next as far as its slots and delay go; -1
    // while all its slots are busy.
    qint64 freeAt(const QByteArray &host) const;
    int requestsRunning(const QByteArray &host) const;
    void fetchRobots(const QByteArray &host);
    void robotsDone(const QByteArray &host, HttpClient *client);
    void dropRobotsRequests();

    FetchSlots &m_fetch;
    QElapsedTimer m_clock;
    QTimer m_wake;
    qint64 m_wakeDue = 0;
    // The first request, waiting for its host's delay.
    QTimer m_firstWake;
    std::function<void()> m_first;

    bool m_limiting = false;
    int m_hostSlots = 0;
    qint64 m_delayMs = 0;
    bool m_robots = false;
    int m_robotsTimeoutMs = 0;
    QByteArray m_productToken;

    QHash<QByteArray, qint64> m_lastStart;
    QHash<QByteArray, qint64> m_restingUntil;
    QHash<QByteArray, Robots> m_robotsOf;
};
