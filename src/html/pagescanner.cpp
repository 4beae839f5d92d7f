#include "html/pagescanner.h"

#include "html/bytetext.h"
#include "html/charrefs.h"
#include "html/picturecandidates.h"
#include "html/styleurls.h"
#include "html/tagattributes.h"
#include "html/tagscanner.h"
#include "html/textdecoding.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

namespace {

// QByteArray::append goes through a general insert; this is the plain copy
// the hot paths need.
inline void appendBytes(QByteArray &out, const char *bytes, qsizetype n)
{
    const qsizetype old = out.size();
    out.resize(old + n);
    std::memcpy(out.data() + old, bytes, size_t(n));
}

// The byte position of the next c from position on, or the length.
qsizetype findByte(const TagScanner &s, qsizetype from, char c)
{
    if (from >= s.length())
        return s.length();
    const void *hit = std::memchr(s.data() + from, c, static_cast<size_t>(s.length() - from));
    return hit ? static_cast<const char *>(hit) - s.data() : s.length();
}

// A space-separated list (a rel value) holding word, in any case.
bool listHolds(QByteArrayView list, QByteArrayView upperWord)
{
    qsizetype i = 0;
    while (i < list.size()) {
        while (i < list.size() && TagScanner::isBlank(static_cast<unsigned char>(list[i])))
            ++i;
        const qsizetype start = i;
        while (i < list.size() && !TagScanner::isBlank(static_cast<unsigned char>(list[i])))
            ++i;
        if (i > start && nameMatchesUpper(list.sliced(start, i - start), upperWord))
            return true;
    }
    return false;
}

// The IMG attributes read; the lazy-loading ones in the order they win.
enum class PictureAttribute
{
    None,
    Src,
    Width,
    Height,
    Srcset,
    DataSrcset,
    DataSrc,
    DataLazySrc,
    DataOriginal,
    Big
};
constexpr int kLazyAttributes = 3;

PictureAttribute pictureAttribute(QByteArrayView name)
{
    switch (name.size()) {
    case 3:
        return nameMatchesUpper(name, "SRC") ? PictureAttribute::Src : PictureAttribute::None;
    case 5:
        return nameMatchesUpper(name, "WIDTH") ? PictureAttribute::Width : PictureAttribute::None;
    case 6:
        return nameMatchesUpper(name, "HEIGHT") ? PictureAttribute::Height
            : nameMatchesUpper(name, "SRCSET")  ? PictureAttribute::Srcset
                                                : PictureAttribute::None;
    case 8:
        return nameMatchesUpper(name, "DATA-SRC") ? PictureAttribute::DataSrc : PictureAttribute::None;
    case 9:
        return nameMatchesUpper(name, "DATA-FULL") ? PictureAttribute::Big : PictureAttribute::None;
    case 10:
        return nameMatchesUpper(name, "DATA-LARGE") ? PictureAttribute::Big : PictureAttribute::None;
    case 11:
        return nameMatchesUpper(name, "DATA-SRCSET") ? PictureAttribute::DataSrcset : PictureAttribute::None;
    case 13:
        return nameMatchesUpper(name, "DATA-LAZY-SRC") ? PictureAttribute::DataLazySrc
            : nameMatchesUpper(name, "DATA-ORIGINAL")  ? PictureAttribute::DataOriginal
                                                       : PictureAttribute::None;
    default:
        return PictureAttribute::None;
    }
}

class TagReaders
{
public:
    TagReaders(TagScanner &scanner, bool thumbnails, bool linkTextWanted, PageTitleRef title, TagHandler &handler)
        : s(scanner)
        , m_thumbnails(thumbnails)
        , m_linkTextWanted(linkTextWanted)
        , m_title(std::move(title))
        , m_handler(handler)
    { }

    void run()
    {
        findStyleUrlOwner(0);
        while (s.skipPast('<')) {
            readStyleUrlsAt(s.position() - 1);
            if (!s.nextToken())
                break;
            if (s.kind() != TagScanner::Word) {
                if (m_inPicture && s.isSingle('/'))
                    readPictureEnd();
                continue;
            }
            if (s.isName("A")) {
                readLinkTag();
            } else if (s.isName("IMG")) {
                readPictureTag(m_picture, m_inPicture);
                m_inPicture = false; // its sources are spent on its one IMG
                m_handler.pictureTag(m_picture);
            } else if (s.isName("PICTURE")) {
                m_inPicture = true;
                m_sources.resize(0);
            } else if (s.isName("SOURCE")) {
                if (m_inPicture)
                    readPictureSource();
            } else if (s.isName("LINK")) {
                readImageSourceLink();
            } else if (s.isName("STYLE")) {
                readStyleBlock();
            } else if (s.isName("META")) {
                readImageMeta();
            } else if (s.isName("FRAME")) {
                readFrameTag();
            } else if (s.isName("BASE")) {
                readBaseTag();
            } else if (s.isName("SCRIPT")) {
                skipScript();
            } else if (s.isName("TITLE")) {
                readTitle(s, m_title);
            }
        }
    }

private:
    void reportPictureAddress(const QByteArray &address)
    {
        m_extra.src = address;
        m_handler.pictureTag(m_extra);
    }

    // The tags below are read a second time by the main loop, as they were
    // before their pictures were looked for, so the rest of the page is
    // read the same whatever they hold.
    void readImageSourceLink()
    {
        const qsizetype after = s.position();
        std::optional<QByteArray> rel;
        std::optional<QByteArray> href;
        TagAttributes a(s);
        while (a.next()) {
            if (!rel && a.nameIs("REL"))
                rel = a.value();
            else if (!href && a.nameIs("HREF"))
                href = a.value();
        }
        s.setPosition(after);
        if (!rel || !href || href->isEmpty())
            return;
        if (listHolds(*rel, "IMAGE_SRC"))
            reportPictureAddress(*href);
        // "alternate stylesheet" is a sheet the reader may pick; it names
        // pictures of the page all the same.
        if (listHolds(*rel, "STYLESHEET"))
            m_handler.styleSheetTag(StyleSheetTag{*href});
    }

    // After "<STYLE": its attributes, then the CSS up to "</style" (any
    // case), whose pictures and imports are reported; the scan goes on
    // after it, so a '<' in the CSS starts no tag.
    void readStyleBlock()
    {
        TagAttributes attributes(s);
        attributes.skipRest();
        if (attributes.end() != TagAttributes::End::Closed)
            return;
        const qsizetype from = s.position();
        qsizetype end = from;
        while (true) {
            end = findByte(s, end, '<');
            if (end + 7 > s.length()) {
                end = s.length();
                break;
            }
            if (s.data()[end + 1] == '/' && nameMatchesUpper(QByteArrayView(s.data() + end + 2, 5), "STYLE"))
                break;
            ++end;
        }
        const StyleReferences references = readStyleReferences(QByteArrayView(s.data() + from, end - from));
        for (const QByteArray &url : references.urls) {
            m_extra.src = url;
            m_extra.fromStyleSheet = true;
            m_handler.pictureTag(m_extra);
            m_extra.fromStyleSheet = false;
        }
        for (const QByteArray &import : references.imports)
            m_handler.styleSheetTag(StyleSheetTag{import});
        s.setPosition(end);
    }

    // Either of PROPERTY and NAME marks the picture: pages use both.
    void readImageMeta()
    {
        const qsizetype after = s.position();
        std::optional<QByteArray> property;
        std::optional<QByteArray> name;
        std::optional<QByteArray> content;
        TagAttributes a(s);
        while (a.next()) {
            if (!property && a.nameIs("PROPERTY"))
                property = a.value();
            else if (!name && a.nameIs("NAME"))
                name = a.value();
            else if (!content && a.nameIs("CONTENT"))
                content = a.value();
        }
        s.setPosition(after);
        auto marks = [](const std::optional<QByteArray> &value) {
            return value && (nameMatchesUpper(*value, "OG:IMAGE") || nameMatchesUpper(*value, "OG:IMAGE:URL"));
        };
        if ((marks(property) || marks(name)) && content && !content->isEmpty())
            reportPictureAddress(*content);
    }

    // A <source> of a <picture>: its candidates join those of the IMG.
    void readPictureSource()
    {
        const qsizetype after = s.position();
        bool srcset = false;
        bool dataSrcset = false;
        TagAttributes a(s);
        while (a.next()) {
            bool *seen = a.nameIs("SRCSET") ? &srcset : a.nameIs("DATA-SRCSET") ? &dataSrcset : nullptr;
            if (seen && !*seen) {
                *seen = true;
                appendSrcset(a.value(), m_sources);
            }
        }
        s.setPosition(after);
    }

    // After "</" inside a <picture>.
    void readPictureEnd()
    {
        if (!s.nextToken())
            return;
        if (s.isName("PICTURE"))
            m_inPicture = false;
        else if (s.isSingle('<'))
            s.pushBack(s.token());
    }

    // url(...) in a style attribute. The page is searched for "url(" once,
    // front to back; a hit is kept when the last '<' before it has no '>'
    // after it, that is when the hit stands inside a tag, and that tag is
    // then read for its style when the scan reaches it. Pages without
    // inline styles cost one search and nothing per tag.
    void findStyleUrlOwner(qsizetype from)
    {
        const char *text = s.data();
        while (true) {
            if (m_urlHit < from)
                m_urlHit = findUrlFunction(from);
            const qsizetype hit = m_urlHit;
            if (hit == kNoPosition) {
                m_styleUrlOwner = kNoPosition;
                return;
            }
            const auto *open = static_cast<const char *>(memrchr(text + from, '<', size_t(hit - from)));
            const auto *close = static_cast<const char *>(memrchr(text + from, '>', size_t(hit - from)));
            if (open && (!close || close < open)) {
                m_styleUrlOwner = open - text;
                return;
            }
            from = hit + 4;
        }
    }

    // The next "url(" in any case from position on. Found by its '(' with
    // memchr: one quick pass, where searching for the four bytes in both
    // cases took two slow ones.
    qsizetype findUrlFunction(qsizetype from) const
    {
        const char *text = s.data();
        qsizetype p = from + 3;
        while (p < s.length()) {
            const void *paren = std::memchr(text + p, '(', size_t(s.length() - p));
            if (!paren)
                break;
            const qsizetype i = static_cast<const char *>(paren) - text;
            // Or-ing 0x20 maps only 'U' and 'u' to 'u', and so on.
            if ((text[i - 3] | 0x20) == 'u' && (text[i - 2] | 0x20) == 'r' && (text[i - 1] | 0x20) == 'l')
                return i - 3;
            // Only one that begins at or after `from`: a search from inside
            // an "image-set(" already passed would find it again, before
            // `from`, and the owner's search back to `from` would be given a
            // negative length (a read far outside the page).
            if (i - 9 >= from && nameMatchesUpper(QByteArrayView(text + i - 9, 9), "IMAGE-SET"))
                return i - 9;
            p = i + 1;
        }
        return kNoPosition;
    }

    // At the '<' of a tag: reports the style pictures of the tag when it is
    // the next one that holds a "url(".
    void readStyleUrlsAt(qsizetype tagStart)
    {
        if (tagStart < m_styleUrlOwner)
            return;
        if (tagStart > m_styleUrlOwner) { // its tag was passed unread (inside a script)
            findStyleUrlOwner(tagStart);
            if (tagStart != m_styleUrlOwner)
                return;
        }
        const qsizetype after = s.position();
        if (s.nextToken() && s.kind() == TagScanner::Word) {
            TagAttributes a(s);
            while (a.next()) {
                if (a.nameIs("STYLE")) {
                    const QList<QByteArray> urls = styleUrls(a.value());
                    for (const QByteArray &url : urls)
                        reportPictureAddress(url);
                    break;
                }
            }
        }
        s.setPosition(after);
        findStyleUrlOwner(tagStart + 1);
    }

    void readLinkTag()
    {
        LinkTag &tag = m_link;
        tag.href.resize(0);
        tag.hasPicture = false;
        tag.linkText.resize(0);
        bool hasHref = false;
        TagAttributes a(s);
        while (a.next()) {
            if (!hasHref && a.nameIs("HREF")) {
                hasHref = true;
                a.appendValue(tag.href);
            }
        }
        if (m_thumbnails)
            readLinkContent(tag);
        m_handler.linkTag(tag);
    }

    void readLinkContent(LinkTag &tag)
    {
        // Without the link text only '<' matters: words and other bytes
        // between tags are skipped either way.
        while (m_linkTextWanted ? s.nextToken() : s.skipPast('<')) {
            if (s.kind() == TagScanner::Word && m_linkTextWanted) {
                const qsizetype old = tag.linkText.size();
                tag.linkText.resize(old + 1 + s.token().size());
                tag.linkText.data()[old] = ' ';
                std::memcpy(tag.linkText.data() + old + 1, s.token().data(), size_t(s.token().size()));
                continue;
            }
            if (m_linkTextWanted && !s.isSingle('<'))
                continue;
            readStyleUrlsAt(s.position() - 1);
            if (!s.nextToken())
                return;
            if (s.isName("IMG")) {
                readPictureTag(tag.picture, false);
                tag.hasPicture = true;
            } else if (s.isSingle('/')) {
                if (!s.nextToken())
                    return;
                if (s.isName("A")) {
                    s.nextToken(); // the closing '>'
                    return;
                }
            }
        }
    }

    // withSources: the IMG of a <picture>, whose <source> candidates count.
    void readPictureTag(PictureTag &tag, bool withSources)
    {
        tag.src.resize(0);
        tag.largest.resize(0);
        m_width.resize(0);
        m_height.resize(0);
        m_srcset.resize(0);
        m_dataSrcset.resize(0);
        m_big.resize(0);
        for (QByteArray &lazy : m_lazy)
            lazy.resize(0);
        unsigned seen = 0; // one bit per PictureAttribute: the first of each counts
        TagAttributes a(s);
        while (a.next()) {
            const PictureAttribute attribute = pictureAttribute(a.name());
            const unsigned bit = 1u << unsigned(attribute);
            if (attribute == PictureAttribute::None || (seen & bit))
                continue;
            seen |= bit;
            QByteArray *target = nullptr;
            switch (attribute) {
            case PictureAttribute::None:
                break;
            case PictureAttribute::Src:
                target = &tag.src;
                break;
            case PictureAttribute::Width:
                target = &m_width;
                break;
            case PictureAttribute::Height:
                target = &m_height;
                break;
            case PictureAttribute::Srcset:
                target = &m_srcset;
                break;
            case PictureAttribute::DataSrcset:
                target = &m_dataSrcset;
                break;
            case PictureAttribute::DataSrc:
                target = &m_lazy[0];
                break;
            case PictureAttribute::DataLazySrc:
                target = &m_lazy[1];
                break;
            case PictureAttribute::DataOriginal:
                target = &m_lazy[2];
                break;
            case PictureAttribute::Big:
                target = &m_big;
                break;
            }
            if (target)
                a.appendValue(*target);
        }
        tag.width = ByteText::wholeNumber(m_width);
        tag.height = ByteText::wholeNumber(m_height);
        for (const QByteArray &lazy : m_lazy) {
            if (!lazy.isEmpty()) {
                tag.src = lazy;
                break;
            }
        }
        if (m_srcset.isEmpty() && m_dataSrcset.isEmpty() && m_big.isEmpty() && (!withSources || m_sources.isEmpty()))
            return;
        m_candidates.resize(0);
        if (!tag.src.isEmpty())
            m_candidates.append(PictureCandidate{tag.src});
        appendSrcset(m_srcset, m_candidates);
        appendSrcset(m_dataSrcset, m_candidates);
        if (withSources)
            m_candidates += m_sources;
        if (!m_big.isEmpty())
            m_candidates.append(PictureCandidate{m_big, PictureCandidate::Full});
        const QByteArray largest = largestCandidate(m_candidates, tag.width);
        // Without a SRC the browser shows a candidate; the largest stands
        // for it.
        if (tag.src.isEmpty())
            tag.src = largest;
        else if (largest != tag.src)
            tag.largest = largest;
    }

    void readFrameTag()
    {
        m_frame.src.resize(0);
        bool hasSrc = false;
        TagAttributes a(s);
        while (a.next()) {
            if (!hasSrc && a.nameIs("SRC")) {
                hasSrc = true;
                a.appendValue(m_frame.src);
            }
        }
        m_handler.frameTag(m_frame);
    }

    void readBaseTag()
    {
        BaseTag tag;
        bool hasHref = false;
        TagAttributes a(s);
        while (a.next()) {
            if (!hasHref && a.nameIs("HREF")) {
                hasHref = true;
                tag.href = a.value();
            }
        }
        if (hasHref)
            m_handler.baseTag(tag);
    }

    // Up to "<", "/", "SCRIPT" (blanks between allowed); the closing '>' is
    // left to the main loop. A '<' that breaks the sequence starts it anew.
    void skipScript()
    {
        while (s.skipPast('<')) {
            bool restart = true;
            while (restart) {
                restart = false;
                if (!s.nextToken())
                    return;
                if (s.isSingle('<')) {
                    restart = true;
                    continue;
                }
                if (!s.isSingle('/'))
                    break;
                if (!s.nextToken())
                    return;
                if (s.isSingle('<')) {
                    restart = true;
                    continue;
                }
                if (s.isName("SCRIPT"))
                    return;
            }
        }
    }

    TagScanner &s;
    const bool m_thumbnails;
    const bool m_linkTextWanted;
    PageTitleRef m_title;
    TagHandler &m_handler;
    // Reused between tags so a page costs few allocations.
    LinkTag m_link;
    PictureTag m_picture;
    FrameTag m_frame;
    QByteArray m_width;
    QByteArray m_height;
    QByteArray m_srcset;
    QByteArray m_dataSrcset;
    QByteArray m_lazy[kLazyAttributes];
    QByteArray m_big;
    QList<PictureCandidate> m_candidates;
    // The <source> candidates of the <picture> being read.
    bool m_inPicture = false;
    QList<PictureCandidate> m_sources;
    PictureTag m_extra; // a picture address outside an IMG
    // Positions of the next "url(" and "URL(" at or after the last search,
    // and the '<' of the next tag whose style may hold one.
    static constexpr qsizetype kNoPosition = std::numeric_limits<qsizetype>::max();
    qsizetype m_urlHit = -1;
    qsizetype m_styleUrlOwner = 0;
};

} // namespace

void scanPage(TagScanner &scanner, QByteArrayView page, bool thumbnails, PageTitleRef title, TagHandler &handler,
              bool linkTextWanted)
{
    scanner.setText(page);
    TagReaders(scanner, thumbnails, linkTextWanted, std::move(title), handler).run();
}

namespace {
// The title as text, at most kMaxTitleBytes in UTF-8, so the limit holds
// for the text that is kept, not only for the page's bytes.
QString limitedTitle(const QString &text)
{
    return QString::fromUtf8(ByteText::cutAtCharacter(text.toUtf8(), kMaxTitleBytes));
}
} // namespace

void readTitle(TagScanner &s, PageTitleRef title)
{
    // Its attributes (DocBook writes an xmlns on it) name nothing.
    TagAttributes attributes(s);
    attributes.skipRest();
    if (attributes.end() != TagAttributes::End::Closed)
        return;
    // The tokens up to the next '<' (which is read, as any token would be).
    const qsizetype end = findByte(s, s.position(), '<');
    if (title.titleWanted) {
        // A title in another charset than UTF-8 is read in the one the
        // response or the page declares, else as Latin-1.
        const QByteArray charset =
            title.charset.isEmpty() ? declaredPageCharset(QByteArrayView(s.data(), s.length())) : title.charset;
        const QString text = decodePageText(QByteArrayView(s.data() + s.position(), end - s.position()), charset);
        // Read as a browser shows it: its references decoded (a page
        // rendered by its scripts comes back with them written out, and
        // must give the same name), its words with single blanks.
        title.pageTitle = limitedTitle(QString::fromUtf8(decodeAttributeCharRefs(text.toUtf8())).simplified());
    } else if (title.pageTitle.size() > kMaxTitleBytes / 3) {
        title.pageTitle = limitedTitle(title.pageTitle);
    }
    s.setPosition(end < s.length() ? end + 1 : end);
}
