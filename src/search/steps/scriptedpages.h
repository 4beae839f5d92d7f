#pragma once

#include "render/pagerenderer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

struct SearchParameters;
struct SearchRun;
struct SystemSettings;

// Pages whose scripts are run before they are read (the search's scripts
// option): each page goes to the page renderer, and what it answers is the
// document the usual scan reads, the pictures the page loaded written into
// it as IMG tags so they go through the same rules as any other. When the
// renderer cannot give a page, the page is read as the server sent it and
// the reason comes back with it: no page is lost for its scripts. The
// renderer takes one page at a time; the others wait their turn here.
class ScriptedPages
{
public:
    ScriptedPages(const SearchParameters &parameters, const SystemSettings &system, const SearchRun &run);
    ~ScriptedPages();

    bool wanted() const;

    struct Page
    {
        QByteArray document;
        QString failure; // empty: rendered
        // Requests of the page the engine refused, and why; empty: none.
        QString refused;
    };
    // Answers once, later, from the event loop; never after cancel().
    // Pages are rendered in the order asked.
    void render(const QByteArray &address, const QByteArray &serverDocument, std::function<void(const Page &)> done);
    // The run ended: the page in flight and those waiting are dropped
    // unanswered.
    void cancel();
    // The search ended: its renderer goes too, with every trace its pages
    // left; the next run starts a fresh one.
    void endRun();

    // How long a page's scripts may take, and the renderer's bounds; for
    // the next renderer started.
    void setBounds(int pageTimeBoundMs, const PageRenderer::Bounds &bounds);

    // Why pages cannot be rendered here; empty when they can.
    static QString unavailableReason();

    // The rendered document with the pictures the page loaded after it.
    static QByteArray documentWithPictures(const QByteArray &html, const QList<QByteArray> &pictures);

private:
    struct Waiting
    {
        RenderRequest request;
        QByteArray serverDocument;
        std::function<void(const Page &)> done;
    };
    void renderNext();

    const SearchParameters &m_parameters;
    const SystemSettings &m_system;
    const SearchRun &m_run;
    // A page's scripts get this long, scrolling included; a page that has
    // not settled by then is unlikely to.
    int m_pageTimeBoundMs = 20000;
    PageRenderer::Bounds m_bounds;
    std::unique_ptr<PageRenderer> m_renderer;
    QList<Waiting> m_waiting;
};
