#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include "html/keywordfilter.h"
#include "html/pagescanner.h"
#include "html/urlclass.h"

class TagScanner;

// The search settings a page scan reads. The crawl fills one per search
// (thumbnails mode sets the minimum sizes to 0 before the run).
struct PageScanSettings
{
    bool thumbnails = false; // "Get thumbnails": pictures inside links are thumbnails
    int max_level = 2;
    int width = 0;  // minimum width of an IMG
    int height = 0; // minimum height of an IMG
    KeywordLimits keywords;
};

// The page scan hook: turns the tags of a page into link record texts,
// resolved against the page's web directory, in document order. In
// thumbnails mode a picture inside a link becomes the record and the link
// its pair.
class PageScanHook final : public TagHandler
{
public:
    PageScanHook(TagScanner &scanner, const PageScanSettings &settings, PageTitleRef title);

    // Empties foundList, scans page (found at pageUrl, link level level) and
    // appends what it finds.
    void scan(QByteArrayView page, QByteArrayView pageUrl, int level, QList<QByteArray> &foundList);

    void linkTag(const LinkTag &tag) override;
    void pictureTag(const PictureTag &tag) override;
    void frameTag(const FrameTag &tag) override;

private:
    void add(QByteArrayView url, UrlClass kind, int width, int height, const QByteArray *pairUrl = nullptr,
             UrlClass pairKind = UrlJpeg, int pairWidth = 0, int pairHeight = 0);

    TagScanner &m_scanner;
    const PageScanSettings &m_settings;
    PageTitleRef m_title;

    // Valid during scan().
    QByteArrayView m_pageUrl;
    QByteArray m_base;
    int m_level = 0;
    QList<QByteArray> *m_found = nullptr;
    QByteArray m_record;
};
