#include "html/pagescanhook.h"

#include "html/bytetext.h"
#include "html/tagscanner.h"
#include "html/urladdress.h"
#include "html/urlclass.h"

PageScanHook::PageScanHook(TagScanner &scanner, const PageScanSettings &settings, PageTitleRef title)
    : m_scanner(scanner)
    , m_settings(settings)
    , m_title(title)
{
}

void PageScanHook::scan(QByteArrayView page, QByteArrayView pageUrl, int level, QList<QByteArray> &foundList)
{
    foundList.clear();
    m_pageUrl = pageUrl;
    m_base = WebDirectoryOf(pageUrl);
    m_level = level;
    m_found = &foundList;
    ScanPage(m_scanner, page, m_settings.thumbnails, m_title, *this);
    m_found = nullptr;
}

void PageScanHook::add(QByteArrayView url, int kind, int width, int height, const QByteArray *pairUrl, int pairKind,
                       int pairWidth, int pairHeight)
{
    // The text form of EncodeLinkRecord, built in a reused buffer so only
    // the resolved record is allocated.
    if (ByteText::isBlankText(url))
        return;
    QByteArray &r = m_record;
    r.resize(0);
    auto number = [&r](int n) {
        r += QByteArray::number(n);
        r += '|';
    };
    r += url;
    r += '|';
    number(kind);
    number(width);
    number(height);
    number(0);
    if (pairUrl) {
        r += "**";
        r += *pairUrl;
        r += '|';
        number(pairKind);
        number(pairWidth);
        number(pairHeight);
        number(0);
    }
    r += "*#";
    r += m_pageUrl;
    r += '|';
    m_found->append(ResolveUrl(m_base, r));
}

void PageScanHook::pictureTag(const PictureTag &tag)
{
    if (tag.Width >= m_settings.width && tag.Height >= m_settings.height)
        add(tag.Src, ClassifyUrl(tag.Src), tag.Width, tag.Height);
}

void PageScanHook::frameTag(const FrameTag &tag)
{
    if (m_level < m_settings.max_level)
        add(tag.Src, UrlPage, 0, 0);
}

void PageScanHook::linkTag(const LinkTag &tag)
{
    if (tag.Href.isEmpty() || !PassesLinkTextTest(tag.LinkText, m_level, m_settings.keywords))
        return;
    const int kind = ClassifyUrl(tag.Href);
    const bool thumbnail = m_settings.thumbnails && tag.HasPicture;
    const PictureTag &picture = tag.Picture;
    if (kind == UrlRefused)
        return;
    if (kind == UrlPage) {
        if (thumbnail) {
            if (m_level < m_settings.max_level && picture.Src.size() > 6)
                add(picture.Src, ClassifyUrl(picture.Src), picture.Width, picture.Height, &tag.Href, UrlPage);
        } else if (m_level < m_settings.max_level && tag.Href.size() > 5) {
            add(tag.Href, kind, 0, 0);
        }
        return;
    }
    if (!IsPictureClass(kind))
        return;
    if (thumbnail) {
        // A big picture behind a thumbnail needs only level <= max level.
        if (m_level <= m_settings.max_level && picture.Src.size() >= 6)
            add(picture.Src, ClassifyUrl(picture.Src), picture.Width, picture.Height, &tag.Href, kind);
    } else if (!m_settings.thumbnails) {
        add(tag.Href, kind, 0, 0);
    }
}
