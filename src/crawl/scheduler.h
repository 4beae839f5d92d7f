#pragma once

#include <QByteArray>

class Controller;
class HttpClient;

// Request completion and the choice of what is fetched next. Every request
// of a search ends in SlotRequestDone: a page is scanned and its addresses
// are admitted into the waiting tables, the slot is freed, and the free
// slots are filled again, waiting pictures before waiting pages. When no
// request is left the search has finished.
class Scheduler
{
public:
    explicit Scheduler(Controller &controller);

    void SlotRequestDone(int slot, HttpClient *client);
    void EnqueueFoundRecords(int slot, int level);
    void NameSearch();
    void FillSlots();
    // Restarts a search from its waiting tables (Continue, big pictures).
    void ContinueRun();

private:
    void scanPage(const QByteArray &text, const QByteArray &address, int slot, int level);
    // Scans the whole page, names the search when a title is wanted and
    // queues what the page links to one level deeper.
    void takeWholePage(const QByteArray &document, const QByteArray &address, int slot, int level);
    void analysePage(int slot, const QByteArray &address, int level, bool &finished);
    // Starts the first waiting picture or page on the free slot on top.
    bool startWaiting(bool picture);
    // Fills free slots from one waiting table.
    void fill(bool pictures);

    Controller &m_controller;
};
