#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include "html/keywordfilter.h"
#include "html/pagescanner.h"
#include "html/webaddress.h"
#include "html/urlclass.h"

class TagScanner;

// The search settings a page scan reads. The crawl fills one per search
// (thumbnails mode sets the minimum sizes to 0 before the run).
struct PageScanSettings
{
    bool thumbnails = false; // "Get thumbnails": pictures inside links are thumbnails
    int maxLevel = 2;
    // Minimum width and height of an IMG where the page gives them; where
    // it gives none, the picture's own size decides once it is read.
    int width = 0;
    int height = 0;
    KeywordLimits keywords;
};

// The page scan hook: turns the tags of a page into link record texts in
// document order. Every address in them, the pair too, is resolved as a
// browser resolves it against the page's address, or against its first
// <base href> from there on, and written in the canonical form of
// webaddress.h; a link that leads to no web address is left out. In
// thumbnails mode a picture inside a link becomes the record and the link
// its pair; a picture inside a link that leads nowhere stands alone.
// A picture that offers a larger form than it shows (srcset and the like)
// is recorded at that form; in thumbnails mode, outside a link, it is the
// thumbnail and its larger form the pair.
class PageScanHook final : public TagHandler
{
public:
    PageScanHook(TagScanner &scanner, const PageScanSettings &settings, PageTitleRef title);
    // The settings are read at every scan: a temporary would be gone by then.
    PageScanHook(TagScanner &scanner, const PageScanSettings &&settings, PageTitleRef title) = delete;

    // Empties foundList, scans page (found at pageUrl, link level level) and
    // appends what it finds. contentType is the response's Content-Type
    // value, whose charset reads a title that is not UTF-8.
    void scan(QByteArrayView page, QByteArrayView pageUrl, int level, QList<QByteArray> &foundList,
              QByteArrayView contentType = {});

    // Pictures of the last scan left out because the page gives them a
    // width or height below the minimum.
    int picturesBelowMinimumSize() const { return m_belowMinimumSize; }
    // Links of the last scan left out by the keyword limitation.
    int linksFailingKeywords() const { return m_failingKeywords; }
    // The style sheets the last scan named, resolved, each once, in order.
    const QList<QByteArray> &styleSheets() const { return m_styleSheets; }

    void linkTag(const LinkTag &tag) override;
    void pictureTag(const PictureTag &tag) override;
    void frameTag(const FrameTag &tag) override;
    void baseTag(const BaseTag &tag) override;
    void styleSheetTag(const StyleSheetTag &tag) override;

private:
    // url and pairUrl are resolved addresses.
    void add(QByteArrayView url, UrlClass kind, int width, int height, const QByteArray *pairUrl = nullptr,
             UrlClass pairKind = UrlJpeg, int pairWidth = 0, int pairHeight = 0);
    void addThumbnail(const PictureTag &picture, const QByteArray &target, UrlClass targetKind);

    TagScanner &m_scanner;
    const PageScanSettings &m_settings;
    PageTitleRef m_title;

    // Valid during scan().
    QByteArray m_pageUrl; // canonical
    PageLinkBase m_links;
    int m_level = 0;
    QList<QByteArray> *m_found = nullptr;
    QByteArray m_record;
    int m_belowMinimumSize = 0;
    int m_failingKeywords = 0;
    QList<QByteArray> m_styleSheets;
};
