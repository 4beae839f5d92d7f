#pragma once

class Controller;
class HttpClient;

// The document end of a fetch slot: a page is recorded as fetched, a
// picture goes through intake and, when it is kept, into the picture table
// with its pair row; the counters follow.
class DocumentEnd
{
public:
    explicit DocumentEnd(Controller &controller);

    void HttpCli1DocEnd(int slot, HttpClient *client);

private:
    Controller &m_controller;
};
