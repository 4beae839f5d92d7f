#include "html/pagescanhook.h"

#include "html/bytetext.h"
#include "html/tagscanner.h"
#include "html/urladdress.h"
#include "html/urlclass.h"

#include <cstring>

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
    // The link text only feeds the keyword test, which applies on the start
    // page with the limitation on.
    const bool linkTextWanted = m_settings.keywords.selecttext && level == 1;
    ScanPage(m_scanner, page, m_settings.thumbnails, m_title, *this, linkTextWanted);
    m_found = nullptr;
}

void PageScanHook::add(QByteArrayView url, UrlClass kind, int width, int height, const QByteArray *pairUrl,
                       UrlClass pairKind, int pairWidth, int pairHeight)
{
    // The text form of EncodeLinkRecord.
    if (ByteText::isBlankText(url))
        return;
    // Written straight into a reused buffer: this runs for every record of
    // every page.
    // Room for: Url| four numbers of at most 11 characters and their bars,
    // **PairUrl| and four more, *#PageUrl|.
    constexpr qsizetype numbers = 4 * 12;
    const qsizetype pairSize = pairUrl ? 2 + pairUrl->size() + 1 + numbers : 0;
    m_record.resize(url.size() + 1 + numbers + pairSize + 2 + m_pageUrl.size() + 1);
    char *const begin = m_record.data();
    char *out = begin;
    auto text = [&out](QByteArrayView t) {
        if (!t.isEmpty())
            std::memcpy(out, t.data(), size_t(t.size()));
        out += t.size();
    };
    auto number = [&out](int n) {
        char digits[12];
        char *end = digits + sizeof digits;
        char *p = end;
        unsigned int magnitude = n < 0 ? 0u - static_cast<unsigned int>(n) : static_cast<unsigned int>(n);
        do {
            *--p = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (n < 0)
            *--p = '-';
        std::memcpy(out, p, size_t(end - p));
        out += end - p;
        *out++ = '|';
    };
    text(url);
    *out++ = '|';
    number(kind);
    number(width);
    number(height);
    number(0);
    if (pairUrl) {
        text("**");
        text(*pairUrl);
        *out++ = '|';
        number(pairKind);
        number(pairWidth);
        number(pairHeight);
        number(0);
    }
    text("*#");
    text(m_pageUrl);
    *out++ = '|';
    m_found->append(ResolveUrl(m_base, QByteArrayView(begin, out - begin)));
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
    const UrlClass kind = ClassifyUrl(tag.Href);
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
