// Drives page analysis with arbitrary bytes. Input layout: one flag byte,
// then an optional page address ended by a NUL byte, then the page.
#include "html/charrefs.h"
#include "html/keywordfilter.h"
#include "html/linkrecord.h"
#include "html/pagescanhook.h"
#include "html/pagescanner.h"
#include "html/phrase.h"
#include "html/tagscanner.h"
#include "html/urladdress.h"
#include "html/urlclass.h"
#include "html/webaddress.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
void check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int llvmFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t flags = data[0];
    // Views into the input itself, so reading past it is caught.
    const QByteArrayView rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype nul = rest.indexOf('\0');
    const QByteArrayView pageUrl = nul >= 0 ? rest.first(nul) : QByteArrayView("http://h/d/p.html");
    const QByteArrayView page = nul >= 0 ? rest.sliced(nul + 1) : rest;

    PageScanSettings settings;
    settings.thumbnails = flags & 1;
    settings.maxLevel = (flags >> 3) & 3;
    settings.width = (flags & 0x40) ? 10 : 0;
    settings.height = (flags & 0x40) ? 10 : 0;
    settings.keywords.filterByText = flags & 0x20;
    splitKeywords(pageUrl.first(std::min<qsizetype>(pageUrl.size(), 12)), settings.keywords.includelist);
    splitKeywords(pageUrl.sliced(std::min<qsizetype>(pageUrl.size(), 12)), settings.keywords.excludelist);

    TagScanner scanner;
    QString title;
    const bool titleWanted = flags & 0x80;
    PageScanHook hook(scanner, settings, PageTitleRef{title, titleWanted});
    QList<QByteArray> found;
    hook.scan(page, pageUrl, (flags >> 1) & 3, found);
    check(title.toUtf8().size() <= kMaxTitleBytes);
    // Found addresses are canonical and never carry the record's
    // separators, so every record reads back as it was written (as long as
    // the page address given does not carry them either).
    const QByteArray canonicalPage = canonicalUrl(pageUrl);
    check(canonicalUrl(canonicalPage) == canonicalPage);
    const bool plainPage = !canonicalPage.contains('|') && !canonicalPage.contains('*');
    for (const QByteArray &record : found) {
        check(!record.isEmpty());
        const FoundLink decoded = decodeLinkRecord(record);
        check(!decoded.url.isEmpty() && decoded.url.size() <= kLongestAddress);
        check(record.startsWith(decoded.url + '|'));
        check(canonicalUrl(decoded.url) == decoded.url);
        if (plainPage) {
            check(encodeLinkRecord(decoded) == record);
            check(!decoded.hasPair || canonicalUrl(decoded.pairUrl) == decoded.pairUrl);
        }
        (void)classifyUrl(decoded.url);
    }

    // The same page in the other mode.
    settings.thumbnails = !settings.thumbnails;
    hook.scan(page, pageUrl, 1, found);

    const FoundLink record = decodeLinkRecord(page);
    (void)resolveUrl(webDirectoryOf(pageUrl), page);
    (void)resolveUrl(pageUrl, record.url);
    (void)webDirectoryOf(page);
    (void)originalNameOf(page);
    (void)siteRootOf(page);
    (void)normaliseStartUrl(pageUrl);
    const QByteArray resolved = WebAddressBase(pageUrl).resolve(page);
    check(resolved.isEmpty() || canonicalUrl(resolved) == resolved);
    (void)decodeAttributeCharRefs(page);
    (void)isJpegName(pageUrl);

    QList<QByteArray> words;
    const int count = splitPhrase(pageUrl, words);
    check(count <= kMaxPhraseWords);
    const PhraseSpan span = locatePhrase(scanner, page, words, count, PageTitleRef{title, titleWanted});
    check(span.start >= 0 && span.end >= span.start && span.end <= page.size());
    check(span.found() || (span.start == 0 && span.end == 0));
    return 0;
}
