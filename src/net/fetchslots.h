#pragma once

#include "net/curlmulti.h"
#include "net/fetchrequest.h"
#include "net/httpclient.h"
#include "net/slotstate.h"
#include "net/trustbundle.h"
#include "html/urlclass.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class FetchContext;
struct SearchParameters;
struct SystemSettings;

// The fetch slots of a search: their bookkeeping, one HTTP client per
// running request, the handlers of the clients' header and data events,
// the facts they report for the status bar and the one-second tick.
//
// Document end and request done belong to picture intake and to the
// scheduler; they arrive here from the client and go on, by a direct call,
// to the receivers set with onDocumentEnded and onRequestDone, with the
// client (its address, body and outcome) still alive. A document end
// handler that finishes its work later holds the request done until then
// (holdRequestDone / releaseRequestDone), so the slot stays busy meanwhile. Whoever takes a client off the active
// list calls releaseClient, which deletes it from the event loop, never
// inside its own event.
class FetchSlots : public QObject, private HttpClientListener
{
    Q_OBJECT

public:
    static constexpr int kMaxSlots = 8;
    // A page is kept up to this size; the rest of it is dropped.
    static constexpr qint64 kPageBodyLimit = 32 * 1024 * 1024;
    // All pages in flight together are kept up to about this size.
    static constexpr qint64 kHeldPageBytes = 16 * 1024 * 1024;
    void setHeldPageBytes(qint64 bytes) { m_pageBudget->limit = bytes; }

    FetchSlots(const FetchContext &context, const SearchParameters &parameters, const SystemSettings &system,
               QObject *parent = nullptr);
    ~FetchSlots() override;

    // Slot bookkeeping. Slots are numbered 1 to 8 as in the status bar; the
    // free ones form a stack, the busy ones a list in the order they were
    // taken. Taking and releasing keep the in-flight counts of pages and
    // pictures true, so nobody else changes them.
    int busyCount() const { return m_busyCount; }
    int freeCount() const { return m_freeCount; }
    // The busy slot at position 1 to busyCount(), in the order taken.
    int busySlotAt(int position) const { return m_busySlots.at(std::size_t(position)); }
    int pagesInFlight() const { return m_pagesInFlight; }
    int picturesInFlight() const { return m_picturesInFlight; }

    const SlotState &slot(int number) const { return m_slots.at(std::size_t(number)); }
    const QList<HttpClient *> &activeClients() const { return m_activeClients; }

    // All N slots free, slot 1 on top of the free stack; per-slot texts emptied.
    void resetSlots(int slotCount);
    // Takes the slot on top of the free stack for a page or a picture and
    // counts it in flight; 0 when none is free.
    int takeFreeSlot(bool picture);
    // Gives a busy slot back to the free stack (later busy entries move up)
    // and counts its request out of flight.
    void releaseSlot(int slotNumber);
    // Takes the client off the active client list and deletes it later.
    void releaseClient(HttpClient *client);
    // Keeps the client's request done back until releaseRequestDone, which
    // sends it when it has arrived meanwhile (at once, if so).
    void holdRequestDone(HttpClient *client);
    void releaseRequestDone(HttpClient *client);
    // The client of a slot in the active list, or null.
    HttpClient *clientOfSlot(int slotNumber) const;

    // Server credentials go only to this address's host and port.
    void setStartAddress(const QByteArray &url);
    // The URL class of an address; classifyUrl unless a test sets another.
    void setUrlClassifier(std::function<UrlClass(const QByteArray &)> classifier);
    UrlClass urlClassOf(const QByteArray &address) const;
    // A picture that declares fewer bytes is held in memory (once, up to
    // this size) and written by its intake worker: making its file and
    // writing it in libcurl's pieces of 16 KB on the event loop's thread,
    // which every request waits for, cost the crawl more than that one
    // copy. A larger picture, or one of unknown length, is never held.
    static constexpr qint64 kStreamedPictureBytes = 1024 * 1024;
    // Where a picture's body goes as it arrives (its file), asked for each
    // picture request whose response is a picture of at least
    // kStreamedPictureBytes or of unknown length; unset, or a null answer,
    // keeps the body in memory as a page's is.
    void setPictureBodySinks(std::function<std::unique_ptr<BodySink>()> open) { m_pictureSinks = std::move(open); }
    // Authorities trusted besides the system's, instead of the settings'
    // (tests).
    void setCaFile(const QByteArray &path) { m_caFile = path; }

    // Starts one request on a taken slot, with the search's time-out.
    // reportDocumentEnd is off for the first request of a search, whose
    // start address is never taken in as a picture.
    // queueKey names the waiting record the request came from (0: none);
    // the scheduler deletes or returns it when the request ends.
    HttpClient *startFetch(const FetchRequest &request, int slotNumber, int level, bool reportDocumentEnd = true,
                           qint64 queueKey = 0);
    // A request outside the slots (a host's robots.txt), asked as the
    // slots ask: the same user agent, proxy and server login. It keeps up to
    // bodyLimit bytes of its body, is not on the active client list, and is
    // the caller's to delete (deleteLater) once its request is done.
    HttpClient *startSideRequest(const QByteArray &url, qint64 bodyLimit);
    QByteArray userAgent() const;

    // The waiting record a running request stands for, once it exists.
    void setQueueKey(int slotNumber, qint64 queueKey);
    void setTries(int slotNumber, int tries);
    // The document end's word on the request, for the scheduler when it is
    // done: why its picture failed, or that it was kept.
    void noteEnd(int slotNumber, const QString &reason);
    void noteKept(int slotNumber);
    // Its picture was refused once read (smaller than the minimum width or
    // height, too large to show, of a type switched off): refused, like one
    // refused by its byte size, not failed.
    void noteRefusedOnReading(int slotNumber, const QString &reason, SlotState::ReadRefusal refusal);
    void abortRequest(HttpClient *client);
    void abortAll();

    bool beingFetched(const QByteArray &address) const;

    // The one-second tick of a running search.
    void startTicking() { m_secondTick.start(); }
    void stopTicking() { m_secondTick.stop(); }
    bool ticking() const { return m_secondTick.isActive(); }
    void tickOneSecond();

    qint64 bytesLastSecond() const { return m_bytesLastSecond; }
    // Body bytes received since the last tick.
    qint64 bytesThisSecond() const { return m_bytesThisSecond; }

    // Where each finished request goes, called from the client's delivery
    // (after libcurl has returned, never inside it): its document end (not
    // after an abort, not for the first request of a search) and its
    // request done, however it ended (client->outcome() tells how). Both
    // also come once the run is stopped. One receiver each.
    using RequestEnd = std::function<void(int slotNumber, HttpClient *client)>;
    void onDocumentEnded(RequestEnd receiver) { m_documentEnded = std::move(receiver); }
    void onRequestDone(RequestEnd receiver) { m_requestDone = std::move(receiver); }

    // Event handlers (public so that a test can feed them directly).
    void handleHeaderBegin(HttpClient *client);
    void handleHeaderEnd(HttpClient *client);
    void handleBodyData(HttpClient *client, qint64 bytes);

    // The class a response's media type gives its body (an image/ type of
    // kPictureTypes, in any case and with any parameters; anything else a
    // page); previous when the response has no Content-Type, and for a
    // picture request answered with a type that says nothing sure
    // (application/octet-stream). What the crawl does with an answer reads
    // responseKindOf (net/responsekind.h), which also tells the answers that
    // are neither.
    static UrlClass responseClassOf(const QList<QByteArray> &headerLines, UrlClass previous);

Q_SIGNALS:
    // A slot's request has its first answer coming: sent just before its
    // StatusConnecting stage.
    void requestBegan(int slotNumber, const QByteArray &address);
    // Body bytes came in: all received so far, and the declared length (0
    // when none).
    void bodyReceived(int slotNumber, qint64 bytesReceived, qint64 declaredLength);
    // A slot's request has reached a stage: StatusConnecting (its header
    // began) or StatusDownloading (its header passed).
    void requestStageChanged(int slotNumber, int stage);
    void speedMeasured(qint64 bytesPerSecond); // once a second
    // A second of the run has passed (sent before the time-outs are counted).
    void secondPassed();
    // A picture was refused by its size before its body was read: it leaves
    // the waiting count.
    void pictureRefused(int slotNumber);
    // A request failed before its document ended (it stayed silent too long,
    // or its response declared two lengths); picture tells which waiting
    // count it leaves.
    void requestFailed(int slotNumber, bool picture);
    // Sent with pictureRefused and requestFailed: the address and why. The
    // slot's endReason keeps the same words until its next request, for the
    // row the scheduler writes when the request is done.
    void addressFailed(const QByteArray &address, const QString &reason);

private:
    qint64 pictureLimit() const;
    qint64 pictureMinimum() const;
    // What a response's body may take, once its header says what it is.
    HttpRequest::BodyTerms bodyTermsOf(const QList<QByteArray> &headerLines, bool pictureAsked) const;
    void refusePicture(HttpClient *client, bool belowMinimum = false);
    // Ends a request whose answer is neither a page nor a picture, noting
    // it as skipped with the type it came with.
    void skip(HttpClient *client, const QByteArray &mediaType);
    // Reads what the body received so far is; false when that ended the
    // request (neither a page nor a picture).
    bool sniff(HttpClient *client, bool whole);
    // Notes why the slots end a request themselves, and says so.
    void endRequest(int slotNumber, const QString &reason, bool refused);
    bool credentialsAllowedFor(const QByteArray &url) const;
    HttpRequest requestTo(const QByteArray &url) const;
    // The clients' events (HttpClientListener).
    void headerBegin(HttpClient *client) override { handleHeaderBegin(client); }
    void headerEnd(HttpClient *client) override { handleHeaderEnd(client); }
    void dataReceived(HttpClient *client, qint64 bytes) override { handleBodyData(client, bytes); }
    void documentEnd(HttpClient *client) override;
    void requestDone(HttpClient *client) override;
    void passRequestDone(HttpClient *client);

    SlotState &slotState(int number) { return m_slots.at(std::size_t(number)); }

    const FetchContext &m_context;
    const SearchParameters &m_parameters;
    const SystemSettings &m_system;

    std::array<int, kMaxSlots + 1> m_busySlots{};
    int m_busyCount = 0;
    std::array<int, kMaxSlots + 1> m_freeSlots{};
    int m_freeCount = 0;
    int m_pagesInFlight = 0;
    int m_picturesInFlight = 0;
    qint64 m_bytesThisSecond = 0;
    std::shared_ptr<BodyBudget> m_pageBudget = std::make_shared<BodyBudget>(BodyBudget{kHeldPageBytes, 0});

    CurlMulti m_multi;
    std::array<SlotState, kMaxSlots + 1> m_slots{};
    QList<HttpClient *> m_activeClients;
    // The released clients still to be deleted, children of one object
    // deleted later: one deferred delete, and one wake-up of the event loop,
    // per batch instead of per request.
    QPointer<QObject> m_releasedClients;
    // Clients whose request done is held back, and whether it has arrived.
    QHash<const HttpClient *, bool> m_heldRequestDone;
    QTimer m_secondTick;
    std::function<UrlClass(const QByteArray &)> m_classifier;
    std::function<std::unique_ptr<BodySink>()> m_pictureSinks;
    RequestEnd m_documentEnded;
    RequestEnd m_requestDone;
    // Per slot: whether its request's document end goes on to intake.
    std::array<bool, kMaxSlots + 1> m_reportDocumentEnd{};
    QString m_startHost;
    int m_startPort = -1;
    QByteArray m_caFile;
    mutable std::optional<QByteArray> m_netrcFile; // ~/.netrc as this run found it, or empty
    // Built at the first request, and again only if the authorities change.
    mutable std::unique_ptr<TrustBundle> m_trust;
    qint64 m_bytesLastSecond = 0;
};
