#include "html/pagescanner.h"

#include "html/bytetext.h"
#include "html/charrefs.h"
#include "html/picturecandidates.h"
#include "html/styleurls.h"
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

// Appends the bytes of [from, to) without blanks: the texts of the tokens
// there joined with nothing between them.
void appendWithoutBlanks(QByteArray &out, const char *from, const char *to)
{
    const char *run = from;
    for (const char *p = from; p < to; ++p) {
        if (TagScanner::isBlank(static_cast<unsigned char>(*p))) {
            if (p > run)
                appendBytes(out, run, p - run);
            run = p + 1;
        }
    }
    if (to > run)
        appendBytes(out, run, to - run);
}

// The byte position of the next c from position on, or the length.
qsizetype findByte(const TagScanner &s, qsizetype from, char c)
{
    if (from >= s.length())
        return s.length();
    const void *hit = std::memchr(s.data() + from, c, static_cast<size_t>(s.length() - from));
    return hit ? static_cast<const char *>(hit) - s.data() : s.length();
}

// True when name equals upperName with a..z upper-cased.
bool nameIs(QByteArrayView name, QByteArrayView upperName)
{
    if (name.size() != upperName.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (((c >= 'a' && c <= 'z') ? char(c - 32) : c) != upperName[i])
            return false;
    }
    return true;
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
        if (i > start && nameIs(list.sliced(start, i - start), upperWord))
            return true;
    }
    return false;
}

// The IMG attributes read; the lazy-loading ones in the order they win.
enum class PictureAttribute { None, Src, Width, Height, Srcset, DataSrcset, DataSrc, DataLazySrc, DataOriginal, Big };
constexpr int kLazyAttributes = 3;

PictureAttribute pictureAttribute(QByteArrayView name)
{
    switch (name.size()) {
    case 3:
        return nameIs(name, "SRC") ? PictureAttribute::Src : PictureAttribute::None;
    case 5:
        return nameIs(name, "WIDTH") ? PictureAttribute::Width : PictureAttribute::None;
    case 6:
        return nameIs(name, "HEIGHT") ? PictureAttribute::Height
            : nameIs(name, "SRCSET")  ? PictureAttribute::Srcset
                                      : PictureAttribute::None;
    case 8:
        return nameIs(name, "DATA-SRC") ? PictureAttribute::DataSrc : PictureAttribute::None;
    case 9:
        return nameIs(name, "DATA-FULL") ? PictureAttribute::Big : PictureAttribute::None;
    case 10:
        return nameIs(name, "DATA-LARGE") ? PictureAttribute::Big : PictureAttribute::None;
    case 11:
        return nameIs(name, "DATA-SRCSET") ? PictureAttribute::DataSrcset : PictureAttribute::None;
    case 13:
        return nameIs(name, "DATA-LAZY-SRC")  ? PictureAttribute::DataLazySrc
            : nameIs(name, "DATA-ORIGINAL") ? PictureAttribute::DataOriginal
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
        , m_title(title)
        , m_handler(handler)
    {
    }

    void run()
    {
        findStyleUrlOwner(0);
        while (s.skipPast('<')) {
            readStyleUrlsAt(s.position() - 1);
            if (!s.NextToken())
                break;
            if (s.kind() != TagScanner::Word) {
                if (m_inPicture && s.isSingle('/'))
                    readPictureEnd();
                continue;
            }
            if (s.isName("A")) {
                ReadLinkTag();
            } else if (s.isName("IMG")) {
                ReadPictureTag(m_picture, m_inPicture);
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
            } else if (s.isName("META")) {
                readImageMeta();
            } else if (s.isName("FRAME")) {
                ReadFrameTag();
            } else if (s.isName("BASE")) {
                ReadBaseTag();
            } else if (s.isName("SCRIPT")) {
                SkipScript();
            } else if (s.isName("TITLE")) {
                ReadTitle(s, m_title);
            }
        }
    }

private:
    enum class Value { Missing, Quoted, Unquoted };

    // Right after an attribute name's first word: the whole name, with the
    // words its hyphens join ("data-lazy-src"), so a "data-src" is no SRC.
    QByteArrayView readAttributeName()
    {
        const char *text = s.data();
        qsizetype end = s.position();
        while (end + 1 < s.length() && text[end] == '-' && TagScanner::isWordByte(static_cast<unsigned char>(text[end + 1]))) {
            end += 2;
            while (end < s.length() && TagScanner::isWordByte(static_cast<unsigned char>(text[end])))
                ++end;
        }
        s.setPosition(end);
        return QByteArrayView(text + s.tokenStart(), end - s.tokenStart());
    }

    // Reads name=value attributes up to the end of the tag (a '<' is left
    // for the main loop) and hands each to onAttribute(name, value).
    template<typename OnAttribute>
    void readAttributes(OnAttribute &&onAttribute)
    {
        while (s.NextToken()) {
            if (s.isSingle('>'))
                break;
            if (s.isSingle('<')) {
                s.PushBack(s.token());
                break;
            }
            if (s.kind() != TagScanner::Word)
                continue;
            const QByteArrayView name = readAttributeName();
            if (!s.NextToken())
                break;
            if (!s.isSingle('=')) {
                s.PushBack(s.token());
                continue;
            }
            m_value.resize(0);
            readValue(m_value);
            onAttribute(name, m_value);
        }
    }

    void reportPictureAddress(const QByteArray &address)
    {
        m_extra.Src = address;
        m_handler.pictureTag(m_extra);
    }

    // The tags below are read a second time by the main loop, as they were
    // before their pictures were looked for, so the rest of the page is
    // read the same whatever they hold.
    void readImageSourceLink()
    {
        reportAddressOfMarkedTag("HREF", [](QByteArrayView name, const QByteArray &value) -> std::optional<bool> {
            if (nameIs(name, "REL"))
                return listHolds(value, "IMAGE_SRC");
            return std::nullopt;
        });
    }

    void readImageMeta()
    {
        reportAddressOfMarkedTag("CONTENT", [](QByteArrayView name, const QByteArray &value) -> std::optional<bool> {
            if (nameIs(name, "PROPERTY") || nameIs(name, "NAME"))
                return nameIs(value, "OG:IMAGE") || nameIs(value, "OG:IMAGE:URL");
            return std::nullopt;
        });
    }

    // A tag that names a picture in one attribute when another marks it as
    // one (`marks` answers for the attributes that decide, nothing for the
    // rest); the last deciding attribute holds, as a browser reads them.
    template <typename Marks>
    void reportAddressOfMarkedTag(const char *addressName, Marks marks)
    {
        const qsizetype after = s.position();
        bool marked = false;
        QByteArray address;
        readAttributes([&](QByteArrayView name, const QByteArray &value) {
            if (const std::optional<bool> mark = marks(name, value))
                marked = *mark;
            else if (nameIs(name, addressName))
                address = value;
        });
        s.setPosition(after);
        if (marked && !address.isEmpty())
            reportPictureAddress(address);
    }

    // A <source> of a <picture>: its candidates join those of the IMG.
    void readPictureSource()
    {
        const qsizetype after = s.position();
        readAttributes([&](QByteArrayView name, const QByteArray &value) {
            if (nameIs(name, "SRCSET") || nameIs(name, "DATA-SRCSET"))
                AppendSrcset(value, m_sources);
        });
        s.setPosition(after);
    }

    // After "</" inside a <picture>.
    void readPictureEnd()
    {
        if (!s.NextToken())
            return;
        if (s.isName("PICTURE"))
            m_inPicture = false;
        else if (s.isSingle('<'))
            s.PushBack(s.token());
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
        if (s.NextToken() && s.kind() == TagScanner::Word) {
            QList<QByteArray> urls;
            readAttributes([&](QByteArrayView name, const QByteArray &value) {
                if (nameIs(name, "STYLE"))
                    urls += StyleUrls(value);
            });
            for (const QByteArray &url : std::as_const(urls))
                reportPictureAddress(url);
        }
        s.setPosition(after);
        findStyleUrlOwner(tagStart + 1);
    }

    // Right after an attribute name's '='. Quotes and apostrophes both
    // enclose a value; an unquoted value runs to the next blank or '>'.
    // Character references in it are decoded.
    Value readValue(QByteArray &out)
    {
        if (!s.NextToken())
            return Value::Missing;
        if (s.isSingle('"') || s.isSingle('\'')) {
            const char quote = s.token()[0];
            const qsizetype end = findByte(s, s.position(), quote);
            appendValue(out, s.position(), end);
            s.setPosition(end < s.length() ? end + 1 : end);
            return Value::Quoted;
        }
        qsizetype end = s.position();
        while (end < s.length()) {
            const auto c = static_cast<unsigned char>(s.data()[end]);
            if (c == '>' || TagScanner::isBlank(c))
                break;
            ++end;
        }
        appendValue(out, s.tokenStart(), end);
        // A blank that ends the value is read; a '>' is left for the tag.
        s.setPosition(end < s.length() && s.data()[end] != '>' ? end + 1 : end);
        return Value::Unquoted;
    }

    void appendValue(QByteArray &out, qsizetype from, qsizetype to)
    {
        const char *begin = s.data() + from;
        if (std::memchr(begin, '&', size_t(to - from)))
            out += DecodeAttributeCharRefs(QByteArrayView(begin, to - from));
        else
            appendBytes(out, begin, to - from);
    }

    void ReadLinkTag()
    {
        LinkTag &tag = m_link;
        tag.Href.resize(0);
        tag.HasPicture = false;
        tag.LinkText.resize(0);
        while (s.NextToken()) {
            if (s.isSingle('>'))
                break;
            if (!s.isName("HREF"))
                continue;
            if (!s.NextToken())
                break;
            if (s.isSingle('=')) {
                // A second quoted HREF joins the first; an unquoted one replaces it.
                const qsizetype before = tag.Href.size();
                if (readValue(tag.Href) == Value::Unquoted && before > 0)
                    tag.Href.remove(0, before);
            } else if (s.isSingle('>')) {
                break;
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
        while (m_linkTextWanted ? s.NextToken() : s.skipPast('<')) {
            if (s.kind() == TagScanner::Word && m_linkTextWanted) {
                const qsizetype old = tag.LinkText.size();
                tag.LinkText.resize(old + 1 + s.token().size());
                tag.LinkText.data()[old] = ' ';
                std::memcpy(tag.LinkText.data() + old + 1, s.token().data(), size_t(s.token().size()));
                continue;
            }
            if (m_linkTextWanted && !s.isSingle('<'))
                continue;
            readStyleUrlsAt(s.position() - 1);
            if (!s.NextToken())
                return;
            if (s.isName("IMG")) {
                ReadPictureTag(tag.Picture, false);
                tag.HasPicture = true;
            } else if (s.isSingle('/')) {
                if (!s.NextToken())
                    return;
                if (s.isName("A")) {
                    s.NextToken(); // the closing '>'
                    return;
                }
            }
        }
    }

    // withSources: the IMG of a <picture>, whose <source> candidates count.
    void ReadPictureTag(PictureTag &tag, bool withSources)
    {
        tag.Src.resize(0);
        tag.Largest.resize(0);
        m_width.resize(0);
        m_height.resize(0);
        m_srcset.resize(0);
        m_dataSrcset.resize(0);
        m_big.resize(0);
        for (QByteArray &lazy : m_lazy)
            lazy.resize(0);
        while (s.NextToken()) {
            if (s.isSingle('>'))
                break;
            if (s.isSingle('<')) {
                s.PushBack(s.token());
                break;
            }
            if (s.kind() != TagScanner::Word)
                continue;
            QByteArray *target = nullptr;
            switch (pictureAttribute(readAttributeName())) {
            case PictureAttribute::None: break;
            case PictureAttribute::Src: target = &tag.Src; break;
            case PictureAttribute::Width: target = &m_width; break;
            case PictureAttribute::Height: target = &m_height; break;
            case PictureAttribute::Srcset: target = &m_srcset; break;
            case PictureAttribute::DataSrcset: target = &m_dataSrcset; break;
            case PictureAttribute::DataSrc: target = &m_lazy[0]; break;
            case PictureAttribute::DataLazySrc: target = &m_lazy[1]; break;
            case PictureAttribute::DataOriginal: target = &m_lazy[2]; break;
            case PictureAttribute::Big: target = &m_big; break;
            }
            if (!target)
                continue;
            if (!s.NextToken())
                break;
            if (s.isSingle('=')) {
                target->resize(0);
                readValue(*target);
            }
        }
        tag.Width = ByteText::wholeNumber(m_width);
        tag.Height = ByteText::wholeNumber(m_height);
        for (const QByteArray &lazy : m_lazy) {
            if (!lazy.isEmpty()) {
                tag.Src = lazy;
                break;
            }
        }
        if (m_srcset.isEmpty() && m_dataSrcset.isEmpty() && m_big.isEmpty() && (!withSources || m_sources.isEmpty()))
            return;
        m_candidates.resize(0);
        if (!tag.Src.isEmpty())
            m_candidates.append(PictureCandidate{tag.Src});
        AppendSrcset(m_srcset, m_candidates);
        AppendSrcset(m_dataSrcset, m_candidates);
        if (withSources)
            m_candidates += m_sources;
        if (!m_big.isEmpty())
            m_candidates.append(PictureCandidate{m_big, PictureCandidate::Full});
        const QByteArray largest = LargestCandidate(m_candidates, tag.Width);
        // Without a SRC the browser shows a candidate; the largest stands
        // for it.
        if (tag.Src.isEmpty())
            tag.Src = largest;
        else if (largest != tag.Src)
            tag.Largest = largest;
    }

    void ReadFrameTag()
    {
        m_frame.Src.resize(0);
        while (s.NextToken()) {
            if (s.isSingle('>'))
                break;
            if (!s.isName("SRC"))
                continue;
            if (!s.NextToken())
                break;
            if (s.isSingle('=')) {
                m_frame.Src.resize(0);
                readValue(m_frame.Src);
            }
        }
        m_handler.frameTag(m_frame);
    }

    void ReadBaseTag()
    {
        BaseTag tag;
        bool hasHref = false;
        while (s.NextToken()) {
            if (s.isSingle('>'))
                break;
            if (!s.isName("HREF"))
                continue;
            if (!s.NextToken())
                break;
            if (s.isSingle('=')) {
                // The first HREF counts, as for every attribute of a tag.
                QByteArray value;
                readValue(value);
                if (!hasHref)
                    tag.Href = value;
                hasHref = true;
            } else if (s.isSingle('>')) {
                break;
            }
        }
        if (hasHref)
            m_handler.baseTag(tag);
    }

    // Up to "<", "/", "SCRIPT" (blanks between allowed); the closing '>' is
    // left to the main loop. A '<' that breaks the sequence starts it anew.
    void SkipScript()
    {
        while (s.skipPast('<')) {
            bool restart = true;
            while (restart) {
                restart = false;
                if (!s.NextToken())
                    return;
                if (s.isSingle('<')) {
                    restart = true;
                    continue;
                }
                if (!s.isSingle('/'))
                    break;
                if (!s.NextToken())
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
    QByteArray m_value;
    // Positions of the next "url(" and "URL(" at or after the last search,
    // and the '<' of the next tag whose style may hold one.
    static constexpr qsizetype kNoPosition = std::numeric_limits<qsizetype>::max();
    qsizetype m_urlHit = -1;
    qsizetype m_styleUrlOwner = 0;
};

} // namespace

void ScanPage(TagScanner &scanner, QByteArrayView page, bool thumbnails, PageTitleRef title, TagHandler &handler,
              bool linkTextWanted)
{
    scanner.setText(page);
    TagReaders(scanner, thumbnails, linkTextWanted, title, handler).run();
}

namespace {
// The title as text, at most kMaxTitleBytes in UTF-8, so the limit holds
// for the text that is kept, not only for the page's bytes.
QString limitedTitle(const QString &text)
{
    return QString::fromUtf8(ByteText::cutAtCharacter(text.toUtf8(), kMaxTitleBytes));
}
} // namespace

void ReadTitle(TagScanner &s, PageTitleRef title)
{
    if (!s.NextToken())
        return;
    if (!s.isSingle('>')) {
        // Only the page that names the search may rename it: a later page's
        // <title lang=...> would otherwise overwrite the running search's name.
        if (title.TitleWanted)
            title.PageTitle = QStringLiteral("NoneTitle");
        return;
    }
    // The tokens up to the next '<' (which is read, as any token would be).
    const qsizetype end = findByte(s, s.position(), '<');
    if (title.TitleWanted) {
        QByteArray joined;
        appendWithoutBlanks(joined, s.data() + s.position(), s.data() + end);
        // A title in another charset than UTF-8 is read in the one the
        // response or the page declares, else as Latin-1.
        const QByteArray charset =
            title.charset.isEmpty() ? DeclaredPageCharset(QByteArrayView(s.data(), s.length())) : title.charset;
        title.PageTitle = limitedTitle(DecodePageText(joined, charset));
    } else if (title.PageTitle.size() > kMaxTitleBytes / 3) {
        title.PageTitle = limitedTitle(title.PageTitle);
    }
    s.setPosition(end < s.length() ? end + 1 : end);
}
