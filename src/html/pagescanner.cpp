#include "html/pagescanner.h"

#include "html/bytetext.h"
#include "html/charrefs.h"
#include "html/tagscanner.h"
#include "html/textdecoding.h"

#include <cstring>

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
        while (s.skipPast('<')) {
            if (!s.NextToken())
                break;
            if (s.kind() != TagScanner::Word)
                continue;
            if (s.isName("A")) {
                ReadLinkTag();
            } else if (s.isName("IMG")) {
                ReadPictureTag(m_picture);
                m_handler.pictureTag(m_picture);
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
            if (!s.NextToken())
                return;
            if (s.isName("IMG")) {
                ReadPictureTag(tag.Picture);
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

    void ReadPictureTag(PictureTag &tag)
    {
        tag.Src.resize(0);
        m_width.resize(0);
        m_height.resize(0);
        while (s.NextToken()) {
            if (s.isSingle('>'))
                break;
            if (s.isSingle('<')) {
                s.PushBack(s.token());
                break;
            }
            QByteArray *target = s.isName("SRC") ? &tag.Src
                : s.isName("WIDTH")              ? &m_width
                : s.isName("HEIGHT")             ? &m_height
                                                 : nullptr;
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
