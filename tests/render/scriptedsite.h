#pragma once

#include "loopbackservers.h"

#include <QByteArray>
#include <QList>

#include <map>
#include <string>

// Pages on 127.0.0.1 whose pictures exist only once their scripts have run,
// each with pictures of its own names (built by the scripts, so no reading
// of the served text finds them):
//   /list.html     IMG elements made from a JSON list the page fetches
//   /lazy.html     pictures set by an IntersectionObserver as they scroll
//                  into view, the last of them several screens down
//   /more.html     "load more": reaching the bottom fetches and appends more
//   /viewer.html   a slideshow that draws one photo of a JSON list at a time
//                  (by XHR); one address is not spelled as a picture
//   /feed.html     endless scrolling, a picture every screen and a half,
//                  eight of them; ?endless: no last one
//   /button.html   a "Load more" button, a picture a click, four clicks
//   /titled.html   a title with references and runs of blanks
//   /plain.html    a picture in its HTML and a script that adds nothing
//   /endless.html  a script that never stops, beside a picture in its HTML
//   /leave.html    a picture in its HTML and a script that goes to
//                  /elsewhere.html, whose script makes a picture
//   /beacon.html   a picture made by its script, and a beacon sent home
//   /hungry.html   a script that takes memory without end
//   /index.html    links to list, lazy and more
//   /private/list.html  list.html behind a login (reader, secret)
// and the PNG pictures they name.
class ScriptedSite
{
public:
    ScriptedSite();
    QByteArray url(const std::string &path) const { return m_server.url(path); }
    int port() const { return m_server.port(); }
    // The pictures a page's scripts put on it, as absolute addresses.
    QList<QByteArray> scriptedPictures(const std::string &page) const;
    std::vector<LoopbackHttpServer::Seen> seen() const { return m_server.seen(); }

private:
    std::map<std::string, QByteArray> m_pictures;
    LoopbackHttpServer m_server;
};
