#pragma once

#include "pictures/intakejobs.h"

class Controller;
class HttpClient;

// The document end of a fetch slot: a page is recorded as fetched, a
// picture goes through intake and, when it is kept, into the picture table
// with its pair row; the counters follow. A picture's intake runs on a
// worker thread while its slot's request done waits; a picture whose request
// was put back meanwhile (Stop) is dropped and its file removed.
class DocumentEnd
{
public:
    explicit DocumentEnd(Controller &controller);

    void HttpCli1DocEnd(int slot, HttpClient *client);
    // Pictures whose intake has not answered yet.
    int picturesInIntake() const { return m_jobs.pending(); }

private:
    void record(const QByteArray &address, IntakeResult result);

    Controller &m_controller;
    IntakeJobs m_jobs;
};
