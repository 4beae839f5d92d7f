#include "scriptedsite.h"

#include <QBuffer>
#include <QImage>

#include <map>

namespace {

const std::map<std::string, std::string> kPages = {
    {"/index.html", R"(<html><head><title>Scripted</title></head><body>
<a href="list.html">list</a> <a href="lazy.html">lazy</a> <a href="more.html">more</a>
</body></html>)"},
    {"/list.html", R"(<html><body><div id="gallery"></div><script>
fetch('list.json').then(r => r.json()).then(names => {
  for (const name of names) {
    const img = document.createElement('img');
    img.src = 'pictures/' + name + '.png';
    document.getElementById('gallery').appendChild(img);
  }
});
</script></body></html>)"},
    {"/list.json", R"(["list-a", "list-b"])"},
    {"/private/list.html", R"(<html><body><div id="gallery"></div><script>
fetch('/list.json').then(r => r.json()).then(names => {
  for (const name of names) {
    const img = document.createElement('img');
    img.src = '/pictures/' + name + '.png';
    document.getElementById('gallery').appendChild(img);
  }
});
</script></body></html>)"},
    {"/lazy.html", R"(<html><body><script>
for (const n of [1, 2, 3]) {
  const img = document.createElement('img');
  img.dataset.n = n;
  img.style.cssText = 'display:block;width:10px;height:1500px';
  document.body.appendChild(img);
}
const seen = new IntersectionObserver(entries => {
  for (const e of entries)
    if (e.isIntersecting && !e.target.src) e.target.src = 'pictures/lazy-' + e.target.dataset.n + '.png';
});
for (const img of document.images) seen.observe(img);
</script></body></html>)"},
    {"/more.html", R"(<html><body><div id="items" style="height:2000px"></div><script>
let asked = false;
window.addEventListener('scroll', () => {
  if (asked || window.scrollY + window.innerHeight < document.body.scrollHeight - 10) return;
  asked = true;
  fetch('more.json').then(r => r.json()).then(names => {
    for (const name of names) {
      const img = document.createElement('img');
      img.src = 'pictures/' + name + '.png';
      document.getElementById('items').appendChild(img);
    }
  });
});
</script></body></html>)"},
    {"/more.json", R"(["more-a", "more-b"])"},
    // A slideshow built from a JSON list it loads by XHR: only the first
    // photo is ever drawn. The list's last photo has an address not spelled
    // as a picture, beside one to a page that is not a picture.
    {"/viewer.html", R"(<html><head><title>Viewer</title></head><body><img id="shown"><button id="next">Next</button>
<script>
const request = new XMLHttpRequest();
request.open('GET', 'data/photos.json');
request.responseType = 'json';
request.onload = () => {
  const photos = request.response.photos;
  let at = 0;
  const show = () => { document.getElementById('shown').src = photos[at].file; };
  document.getElementById('next').onclick = () => { at = (at + 1) % photos.length; show(); };
  show();
};
request.send();
</script></body></html>)"},
    // Endless scrolling: each time the bottom comes near, one more screen
    // and a half with one picture, eight in all.
    {"/feed.html", R"(<html><body><div id="feed"></div><script>
let next = 1, loading = false;
const last = location.search === '?endless' ? Infinity : 8;
const more = () => {
  if (loading || next > last) return;
  loading = true;
  fetch('feed.json?page=' + next).then(r => r.json()).then(names => {
    for (const name of names) {
      const block = document.createElement('div');
      block.style.height = '1300px';
      const img = document.createElement('img');
      img.src = 'pictures/' + name + '.png';
      block.appendChild(img);
      document.getElementById('feed').appendChild(block);
    }
    ++next;
    loading = false;
  });
};
window.addEventListener('scroll', () => {
  if (window.scrollY + window.innerHeight >= document.body.scrollHeight - 300) more();
});
more();
</script></body></html>)"},
    // A "Load more" button that adds one picture a click, four times.
    {"/button.html", R"(<html><body><div id="items"></div><button id="more">Load more</button><script>
let clicks = 0;
document.getElementById('more').onclick = () => {
  ++clicks;
  const img = document.createElement('img');
  img.src = 'pictures/button-' + clicks + '.png';
  document.getElementById('items').appendChild(img);
  if (clicks === 4) document.getElementById('more').remove();
};
</script></body></html>)"},
    // Its title's references and blanks written as a server writes them.
    {"/titled.html",
     "<html><head><title>\n  Wallpapers &#8211;\tPhoto&amp;Blog  </title></head><body>"
     "<img src=\"pictures/static.png\"><script>document.body.appendChild(document.createElement('p'));"
     "</script></body></html>"},
    // An ordinary page: it has a script, and a picture read as served.
    {"/plain.html", R"(<html><body><img src="pictures/static.png"><script>let x = 1;</script></body></html>)"},
    {"/endless.html", R"(<html><body><img src="pictures/static.png"><script>
for (;;) {}
</script></body></html>)"},
    // A page that sends itself to another page of the site, which makes a
    // picture of its own: read as the first page is, nothing of the other.
    {"/leave.html", R"(<html><body><img src="pictures/leave-own.png"><script>
setTimeout(() => { location.href = 'elsewhere.html'; }, 50);
</script></body></html>)"},
    {"/elsewhere.html", R"(<html><body><script>
const img = document.createElement('img');
img.src = 'pictures/elsewhere.png';
document.body.appendChild(img);
</script></body></html>)"},
    // A gallery that reports its visit with a beacon, as analytics do.
    {"/beacon.html", R"(<html><body><div id="gallery"></div><script>
navigator.sendBeacon('/collect', 'visit');
const img = document.createElement('img');
img.src = 'pictures/beacon-own.png';
document.getElementById('gallery').appendChild(img);
</script></body></html>)"},
    {"/hungry.html", R"(<html><body><img src="pictures/static.png"><script>
const kept = [];
setInterval(() => {
  for (let i = 0; i < 8; ++i) { const block = new Uint8Array(32 << 20); block.fill(1); kept.push(block); }
}, 20);
</script></body></html>)"},
};

const std::map<std::string, QList<std::string>> kScripted = {
    {"/list.html", {"list-a", "list-b"}},
    {"/private/list.html", {"list-a", "list-b"}},
    {"/lazy.html", {"lazy-1", "lazy-2", "lazy-3"}},
    {"/more.html", {"more-a", "more-b"}},
    {"/viewer.html", {"viewer-1", "viewer-2", "viewer-3", "viewer-4"}},
    {"/feed.html", {"feed-1", "feed-2", "feed-3", "feed-4", "feed-5", "feed-6", "feed-7", "feed-8"}},
    {"/button.html", {"button-1", "button-2", "button-3", "button-4"}},
    {"/elsewhere.html", {"elsewhere"}},
    {"/beacon.html", {"beacon-own"}},
};

// The pictures whose address is not /pictures/<name>.png.
const std::map<std::string, std::string> kAddressOf = {
    {"viewer-2", "/pictures/viewer-2.png?size=full"},
    {"viewer-4", "/photo?id=4"},
};

// A picture of its own bytes for every name, so none is a duplicate of
// another; patterned, so it is not too small to pass as a picture.
QByteArray pictureNamed(const std::string &name)
{
    const uint seed = uint(qHash(QByteArray::fromStdString(name)));
    QImage image(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, QRgb((seed ^ uint(x * 7919 + y * 104729)) & 0xffffff));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// reader:secret
const char kLogin[] = "Basic cmVhZGVyOnNlY3JldA==";

std::string typeOf(const std::string &path)
{
    if (path.ends_with(".json"))
        return "application/json";
    return "text/html; charset=utf-8";
}

} // namespace

ScriptedSite::ScriptedSite()
{
    // Made here, on the test's own thread, and only read by the server's.
    for (const auto &[page, names] : kScripted)
        for (const std::string &name : names)
            m_pictures["/pictures/" + name + ".png"] = pictureNamed(name);
    m_pictures["/pictures/static.png"] = pictureNamed("static");
    m_pictures["/pictures/leave-own.png"] = pictureNamed("leave-own");
    m_server.server().Get(R"(/pictures/.*\.png)", [this](const httplib::Request &request, httplib::Response &response) {
        const auto picture = m_pictures.find(request.path);
        if (picture == m_pictures.end()) {
            response.status = 404;
            return;
        }
        response.set_content(picture->second.constData(), size_t(picture->second.size()), "image/png");
    });
    // Photo lists name their photos with absolute addresses too: made for
    // the host the page was asked from.
    m_server.server().Get("/data/photos.json", [](const httplib::Request &request, httplib::Response &response) {
        const std::string site = "http://" + request.get_header_value("Host");
        response.set_content(R"({"photos": [{"file": "pictures/viewer-1.png", "title": "One"},
  {"file": "/pictures/viewer-2.png?size=full", "title": "Two"},
  {"file": ")" + site + R"(/pictures/viewer-3.png", "title": "Three"},
  {"file": ")" + site + R"(/photo?id=4", "about": ")"
                                 + site + R"(/plain.html", "title": "Four"}]})",
                             "application/json");
    });
    m_server.server().Get("/photo", [this](const httplib::Request &request, httplib::Response &response) {
        if (request.get_param_value("id") != "4") {
            response.status = 404;
            return;
        }
        const QByteArray &picture = m_pictures.at("/pictures/viewer-4.png");
        response.set_content(picture.constData(), size_t(picture.size()), "image/png");
    });
    m_server.server().Get("/feed.json", [](const httplib::Request &request, httplib::Response &response) {
        response.set_content("[\"feed-" + request.get_param_value("page") + "\"]", "application/json");
    });
    m_server.server().Get(R"(/.*)", [](const httplib::Request &request, httplib::Response &response) {
        if (request.path.starts_with("/private/") && request.get_header_value("Authorization") != kLogin) {
            response.status = 401;
            response.set_header("WWW-Authenticate", R"(Basic realm="private")");
            return;
        }
        const auto page = kPages.find(request.path);
        if (page == kPages.end()) {
            response.status = 404;
            return;
        }
        response.set_content(page->second, typeOf(request.path));
    });
    m_server.start();
}

QList<QByteArray> ScriptedSite::scriptedPictures(const std::string &page) const
{
    QList<QByteArray> pictures;
    for (const std::string &name : kScripted.at(page)) {
        const auto other = kAddressOf.find(name);
        pictures.append(url(other != kAddressOf.end() ? other->second : "/pictures/" + name + ".png"));
    }
    return pictures;
}
