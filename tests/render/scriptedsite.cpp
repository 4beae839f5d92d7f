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
    {"/endless.html", R"(<html><body><img src="pictures/static.png"><script>
for (;;) {}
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
};

// A picture of its own bytes for every name, so none is a duplicate of
// another; patterned, so it is not too small to pass as a picture.
QByteArray PictureNamed(const std::string &name)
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

std::string TypeOf(const std::string &path)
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
            m_pictures["/pictures/" + name + ".png"] = PictureNamed(name);
    m_pictures["/pictures/static.png"] = PictureNamed("static");
    m_server.server().Get(R"(/pictures/.*\.png)", [this](const httplib::Request &request, httplib::Response &response) {
        const auto picture = m_pictures.find(request.path);
        if (picture == m_pictures.end()) {
            response.status = 404;
            return;
        }
        response.set_content(picture->second.constData(), size_t(picture->second.size()), "image/png");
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
        response.set_content(page->second, TypeOf(request.path));
    });
    m_server.start();
}

QList<QByteArray> ScriptedSite::scriptedPictures(const std::string &page) const
{
    QList<QByteArray> pictures;
    for (const std::string &name : kScripted.at(page))
        pictures.append(url("/pictures/" + name + ".png"));
    return pictures;
}
