#include "search/steps/crawlwiring.h"

#include "html/urlclass.h"
#include "net/fetchslots.h"
#include "search/steps/bigpicturethumbnails.h"
#include "search/steps/crawlcounters.h"
#include "search/steps/documentend.h"
#include "search/steps/foundrecordadmission.h"
#include "search/steps/scheduler.h"
#include "search/steps/slotgauges.h"

void CrawlWiring::connect() const
{
    // The transport's facts become the gauges the windows show.
    QObject::connect(&fetch, &FetchSlots::requestBegan, &gauges, &SlotGauges::requestBegan);
    QObject::connect(&fetch, &FetchSlots::bodyReceived, &gauges, &SlotGauges::bodyReceived);
    QObject::connect(&fetch, &FetchSlots::secondPassed, &counters, &CrawlCounters::secondPassed);
    fetch.setUrlClassifier([](const QByteArray &address) { return classifyUrl(address); });
    // An address being fetched is not found again.
    admission.setBeingFetched([&fetch = fetch](const QByteArray &address) { return fetch.beingFetched(address); });
    // A request the slots end themselves (refused by its size, silent,
    // two lengths) is listed and counted by the scheduler when it is done,
    // with its waiting record: its row cannot be lost to a run that ends
    // first. Handed over by a direct call, not a signal: the slots end with
    // the steps' owner, which owns them.
    fetch.onDocumentEnded([documentEnd = &documentEnd, runStep = runStep](int slot, HttpClient *client) {
        runStep([&] { documentEnd->handleTransferEnd(slot, client); });
    });
    fetch.onRequestDone([scheduler = &scheduler, runStep = runStep](int slot, HttpClient *client) {
        runStep([&] { scheduler->slotRequestDone(slot, client); });
    });
    // The count of pictures saved is the search's rows: a thumbnail its big
    // picture replaced is one no longer.
    bigThumbnails.onRetired = [&counters = counters, retired = pictureRetired](qint64 id, bool deleted) {
        if (deleted)
            counters.pictureDeleted();
        if (retired)
            retired(id, deleted);
    };
}
