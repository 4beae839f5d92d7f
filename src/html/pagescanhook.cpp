#include "html/pagescanhook.h"

#include "html/tagscanner.h"
#include "html/textdecoding.h"
#include "html/urlclass.h"

#include <cstring>
#include <utility>

PageScanHook::PageScanHook(TagScanner &scanner, const PageScanSettings &settings, PageTitleRef title)
    : m_scanner(scanner)
    , m_settings(settings)
    , m_title(std::move(title))
{ }

void PageScanHook::scan(QByteArrayView page, QByteArrayView pageUrl, int level, QList<QByteArray> &foundList,
                        QByteArrayView contentType)
{
    foundList.clear();
    m_belowMinimumSize = 0;
    m_failingKeywords = 0;
    m_styleSheets.clear();
    m_pageUrl = canonicalUrl(pageUrl);
    m_links = PageLinkBase(pageUrl);
    m_level = level;
    m_found = &foundList;
    // The link text only feeds the keyword test, which applies on the start
    // page with the limitation on.
    const bool linkTextWanted = m_settings.keywords.filterByText && level == 1;
    PageTitleRef title = m_title;
    title.charset = charsetOfContentType(contentType);
    scanPage(m_scanner, page, m_settings.thumbnails, title, *this, linkTextWanted);
    m_found = nullptr;
}

void PageScanHook::add(QByteArrayView url, UrlClass kind, int width, int height, const QByteArray *pairUrl,
                       UrlClass pairKind, int pairWidth, int pairHeight)
{
    // The text form of encodeLinkRecord.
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
    m_found->append(QByteArray(begin, out - begin));
}

void PageScanHook::pictureTag(const PictureTag &tag)
{
    if ((tag.width > 0 && tag.width < m_settings.width) || (tag.height > 0 && tag.height < m_settings.height)) {
        ++m_belowMinimumSize;
        return;
    }
    const QByteArray address = m_links.resolve(tag.src);
    if (tag.fromStyleSheet) {
        const UrlClass kind = classifyUrl(address);
        if (!address.isEmpty() && isPictureClass(kind))
            add(address, kind, 0, 0);
        return;
    }
    const QByteArray largest = tag.largest.isEmpty() ? QByteArray() : m_links.resolve(tag.largest);
    if (largest.isEmpty() || largest == address) {
        if (!address.isEmpty())
            add(address, classifyUrl(address), tag.width, tag.height);
    } else if (m_settings.thumbnails && !address.isEmpty()) {
        // The picture as shown is the thumbnail, its largest form the big
        // picture (a picture inside a link never gets here: its link is
        // its pair).
        add(address, classifyUrl(address), tag.width, tag.height, &largest, classifyUrl(largest));
    } else {
        add(largest, classifyUrl(largest), tag.width, tag.height);
    }
}

void PageScanHook::frameTag(const FrameTag &tag)
{
    if (m_level >= m_settings.maxLevel)
        return;
    const QByteArray address = m_links.resolve(tag.src);
    if (!address.isEmpty())
        add(address, UrlPage, 0, 0);
}

void PageScanHook::baseTag(const BaseTag &tag)
{
    m_links.takeBaseHref(tag.href);
}

void PageScanHook::styleSheetTag(const StyleSheetTag &tag)
{
    const QByteArray address = m_links.resolve(tag.href);
    if (!address.isEmpty() && !m_styleSheets.contains(address))
        m_styleSheets.append(address);
}

void PageScanHook::linkTag(const LinkTag &tag)
{
    if (tag.href.isEmpty())
        return;
    if (!passesLinkTextTest(tag.linkText, m_level, m_settings.keywords)) {
        ++m_failingKeywords;
        return;
    }
    const bool thumbnail = m_settings.thumbnails && tag.hasPicture;
    const PictureTag &picture = tag.picture;
    const QByteArray target = m_links.resolve(tag.href);
    if (target.isEmpty()) {
        // "#", "javascript:..." and the like open nothing to fetch; a
        // picture inside such a link is a picture like any other.
        if (thumbnail)
            pictureTag(picture);
        return;
    }
    const UrlClass kind = classifyUrl(target);
    if (kind == UrlRefused)
        return;
    if (kind == UrlPage) {
        if (thumbnail) {
            if (m_level < m_settings.maxLevel)
                addThumbnail(picture, target, UrlPage);
        } else if (m_level < m_settings.maxLevel) {
            add(target, kind, 0, 0);
        }
        return;
    }
    if (!isPictureClass(kind))
        return;
    if (thumbnail) {
        // A big picture behind a thumbnail needs only level <= max level.
        if (m_level <= m_settings.maxLevel)
            addThumbnail(picture, target, kind);
    } else if (!m_settings.thumbnails) {
        add(target, kind, 0, 0);
    }
}

void PageScanHook::addThumbnail(const PictureTag &picture, const QByteArray &target, UrlClass targetKind)
{
    const QByteArray address = m_links.resolve(picture.src);
    if (!address.isEmpty())
        add(address, classifyUrl(address), picture.width, picture.height, &target, targetKind);
}
