#include "html/webaddress.h"

#include <algorithm>
#include <cstring>

namespace {
bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeChar(char c)
{
    return isAlpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Web addresses treat a backslash before the query as a slash.
bool isSlash(char c)
{
    return c == '/' || c == '\\';
}

// Control bytes and blanks around a link are trimmed, tabs and line breaks
// inside it dropped; false when another control byte is left inside. The
// result is a view into link, or into scratch when bytes had to go.
bool cleaned(QByteArrayView link, QByteArray &scratch, QByteArrayView &out)
{
    qsizetype from = 0;
    qsizetype to = link.size();
    while (from < to && static_cast<unsigned char>(link[from]) <= 0x20)
        ++from;
    while (to > from && static_cast<unsigned char>(link[to - 1]) <= 0x20)
        --to;
    link = link.sliced(from, to - from);
    qsizetype first = 0;
    while (first < link.size() && static_cast<unsigned char>(link[first]) >= 0x20 && link[first] != 0x7F)
        ++first;
    if (first == link.size()) {
        out = link;
        return true;
    }
    scratch.resize(0);
    scratch.reserve(link.size());
    scratch.append(link.first(first));
    for (qsizetype i = first; i < link.size(); ++i) {
        const auto c = static_cast<unsigned char>(link[i]);
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c < 0x20 || c == 0x7F)
            return false;
        scratch += char(c);
    }
    out = scratch;
    return true;
}

enum class Scheme
{
    None,
    Http,
    Https,
    Other
};

// The scheme a link starts with, in any letter case, and where the rest
// after its ':' begins.
Scheme schemeOf(QByteArrayView link, qsizetype &restStart)
{
    if (link.isEmpty() || !isAlpha(link[0]))
        return Scheme::None;
    qsizetype i = 1;
    while (i < link.size() && isSchemeChar(link[i]))
        ++i;
    if (i >= link.size() || link[i] != ':')
        return Scheme::None;
    restStart = i + 1;
    const QByteArray name = link.first(i).toByteArray().toLower();
    if (name == "http")
        return Scheme::Http;
    if (name == "https")
        return Scheme::Https;
    return Scheme::Other;
}

// A cleaned link rewritten so that QUrl reads it as a browser would; empty
// when it is no web address or names the page itself. baseScheme is "http",
// "https" or empty without a base.
QByteArray forQUrl(QByteArrayView link, QByteArrayView baseScheme)
{
    QByteArray text;
    qsizetype rest = 0;
    const Scheme scheme = schemeOf(link, rest);
    if (scheme == Scheme::Other)
        return {};
    if (scheme != Scheme::None) {
        const QByteArrayView name = scheme == Scheme::Http ? "http" : "https";
        const QByteArrayView after = link.sliced(rest);
        qsizetype slashes = 0;
        while (slashes < after.size() && isSlash(after[slashes]))
            ++slashes;
        if (name == baseScheme && slashes < 2) {
            // "http:x.jpg" and "http:/x.jpg" on an http page are relative.
            link = after;
        } else {
            // Any number of slashes may stand between the scheme and the host.
            text = name.toByteArray() + "://";
            link = after.sliced(slashes);
        }
    } else {
        qsizetype slashes = 0;
        while (slashes < link.size() && isSlash(link[slashes]))
            ++slashes;
        if (slashes >= 2) {
            text = "//";
            link = link.sliced(slashes);
        }
    }
    if (text.isEmpty() && (link.isEmpty() || link[0] == '#'))
        return {};

    // QUrl would read bytes above 127 as UTF-8 and put U+FFFD for any that
    // are not, and a '%' that starts no escape makes it encode every '%' of
    // that part again; neither reaches it.
    static constexpr char kHex[] = "0123456789ABCDEF";
    bool beforeQuery = true;
    text.reserve(text.size() + link.size() + 16);
    for (qsizetype i = 0; i < link.size(); ++i) {
        const char c = link[i];
        const auto byte = static_cast<unsigned char>(c);
        if (c == '?' || c == '#')
            beforeQuery = false;
        if (c == '\\' && beforeQuery) {
            text += '/';
        } else if (byte >= 0x80) {
            text += '%';
            text += kHex[byte >> 4];
            text += kHex[byte & 15];
        } else if (c == '%' && !(i + 2 < link.size() && isHex(link[i + 1]) && isHex(link[i + 2]))) {
            text += "%25";
        } else {
            text += c;
        }
    }
    return text;
}

// Bytes the canonical form keeps as they are wherever they stand: letters,
// digits, "-._~", the sub-delimiters but '*', and ":@/?".
struct PlainBytes
{
    bool value[256] = {};
    constexpr PlainBytes()
    {
        for (int c = '0'; c <= '9'; ++c)
            value[c] = true;
        for (int c = 'A'; c <= 'Z'; ++c)
            value[c] = value[c + 32] = true;
        for (const char c : "-._~!$&'()+,;=:@/?")
            if (c)
                value[static_cast<unsigned char>(c)] = true;
    }
};
constexpr PlainBytes kPlain;

// A link that needs no more than joining to the base: plain bytes, no
// scheme, no "//" host.
bool isPlainLink(QByteArrayView link)
{
    if (link.isEmpty() || link.startsWith("//"))
        return false;
    bool firstSegment = true;
    for (const char c : link) {
        if (!kPlain.value[static_cast<unsigned char>(c)])
            return false;
        if (c == '/' || c == '?')
            firstSegment = false;
        else if (c == ':' && firstSegment)
            return false; // a scheme, or a first segment that would read as one
    }
    return true;
}

// True when a path starting with '/' has a "." or ".." segment.
bool hasDotSegment(QByteArrayView path)
{
    for (qsizetype i = path.indexOf("/."); i >= 0; i = path.indexOf("/.", i + 1)) {
        qsizetype end = i + 2;
        if (end < path.size() && path[end] == '.')
            ++end;
        if (end == path.size() || path[end] == '/')
            return true;
    }
    return false;
}

// A path starting with '/' with its "." and ".." segments taken out, as
// RFC 3986 removes them; ".." stops at the root.
void appendWithoutDotSegments(QByteArray &out, QByteArrayView path)
{
    const qsizetype root = out.size();
    qsizetype from = 1;
    while (from <= path.size()) {
        qsizetype to = path.indexOf('/', from);
        const bool last = to < 0;
        if (last)
            to = path.size();
        const QByteArrayView segment = path.sliced(from, to - from);
        if (segment == "..") {
            const qsizetype cut = QByteArrayView(out).sliced(root).lastIndexOf('/');
            out.truncate(root + std::max<qsizetype>(cut, 0));
            if (last)
                out += '/';
        } else if (segment == ".") {
            if (last)
                out += '/';
        } else {
            out += '/';
            out.append(segment);
        }
        from = to + 1;
    }
}

// The first of two slashes in a row in [from, end), or null. Found by its
// slashes with memchr: this runs for every found address, and a search for
// the two bytes costs several times more.
const char *doubleSlash(const char *from, const char *end)
{
    while (true) {
        from = static_cast<const char *>(std::memchr(from, '/', size_t(end - from)));
        if (!from || from + 1 >= end)
            return nullptr;
        if (from[1] == '/')
            return from;
        from += 2; // the byte after it is no slash
    }
}

// Servers map repeated slashes in a path to one (nginx's merge_slashes,
// Apache for the files it serves), and DocBook pages write "images//a.png"
// next to pages that write "images/a.png": one picture under two
// spellings, fetched twice. So the canonical form, which is also the
// address that is requested, has them merged: one address, one fetch, one
// file name. Only in the path: the "//" before the host and the query stay
// as written. Dot segments go first, as a browser removes them before it
// sends the request ("a//../b" is "a/b").
void mergeRepeatedSlashes(QByteArray &text, qsizetype pathStart, qsizetype pathEnd)
{
    const char *const slash = doubleSlash(text.constData() + pathStart, text.constData() + pathEnd);
    if (!slash)
        return;
    qsizetype out = slash - text.constData() + 1;
    for (qsizetype in = out + 1; in < pathEnd; ++in) {
        if (text[in] == '/' && text[out - 1] == '/')
            continue;
        text[out++] = text[in];
    }
    text.remove(out, pathEnd - out);
}

// The canonical text of a resolved address; empty when it is no web address.
QByteArray canonicalText(QUrl url)
{
    const QString scheme = url.scheme();
    const bool http = scheme == QLatin1String("http");
    if ((!http && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    url = url.adjusted(QUrl::RemoveFragment);
    if (url.port() == (http ? 80 : 443))
        url.setPort(-1);
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    QByteArray encoded = url.toEncoded(QUrl::FullyEncoded);
    const qsizetype afterScheme = (http ? 4 : 5) + 3; // "http://"
    if (doubleSlash(encoded.constData() + afterScheme, encoded.constData() + encoded.size())) {
        const qsizetype pathStart = encoded.indexOf('/', afterScheme);
        const qsizetype query = encoded.indexOf('?', pathStart);
        mergeRepeatedSlashes(encoded, pathStart, query < 0 ? encoded.size() : query);
    }
    if (!encoded.contains('*') && !encoded.contains('|'))
        return encoded;
    QByteArray out;
    out.reserve(encoded.size() + 8);
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '|')
            out += "%7C";
        else if (c == '*' && i + 1 < encoded.size() && encoded[i + 1] == '*')
            out += "%2A";
        else
            out += c;
    }
    return out;
}

// An absolute web address as QUrl with its dot segments gone; not valid
// for anything else.
QUrl absoluteUrl(QByteArrayView address)
{
    QByteArray scratch;
    QByteArrayView clean;
    if (!cleaned(address, scratch, clean))
        return {};
    const QByteArray text = forQUrl(clean, {});
    if (text.isEmpty())
        return {};
    const QUrl url = QUrl::fromEncoded(text, QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative())
        return {};
    // Resolving an absolute address removes its "." and ".." segments.
    return url.resolved(url);
}
} // namespace

WebAddressBase::WebAddressBase(QByteArrayView address)
{
    QUrl url = absoluteUrl(address);
    if (canonicalText(url).isEmpty())
        return;
    m_url = url.adjusted(QUrl::RemoveFragment);
    m_scheme = m_url.scheme().toLatin1();
    m_text = canonicalText(m_url);
    // Links resolve against the address as requested, its slashes merged.
    if (m_url.path(QUrl::FullyEncoded).contains(QLatin1String("//")))
        m_url = QUrl::fromEncoded(m_text, QUrl::StrictMode);
    m_pathStart = m_text.indexOf('/', m_scheme.size() + 3);
    m_queryStart = m_text.indexOf('?', m_pathStart);
    if (m_queryStart < 0)
        m_queryStart = m_text.size();
    m_directoryEnd = QByteArrayView(m_text).first(m_queryStart).lastIndexOf('/') + 1;
}

// Most links of a page are plain relative ones; they are joined here
// directly, which is what QUrl would do with them, at a fraction of its cost.
QByteArray WebAddressBase::joinedPlain(QByteArrayView link) const
{
    const QByteArrayView base(m_text);
    QByteArray out;
    out.reserve(m_text.size() + link.size());
    if (link[0] == '?') {
        out.append(base.first(m_queryStart));
        out.append(link);
        return out;
    }
    qsizetype query = link.indexOf('?');
    if (query < 0)
        query = link.size();
    const bool absolute = link[0] == '/';
    out.append(base.first(absolute ? m_pathStart : m_directoryEnd));
    // Only the link's part of the path, from the '/' before it, can hold dot
    // segments: the base has none.
    const qsizetype from = absolute ? out.size() : out.size() - 1;
    out.append(link);
    const qsizetype pathEnd = out.size() - (link.size() - query);
    if (!hasDotSegment(QByteArrayView(out).sliced(from, pathEnd - from))) {
        mergeRepeatedSlashes(out, from, pathEnd);
        return out;
    }
    const QByteArray joined = out;
    out.truncate(m_pathStart);
    appendWithoutDotSegments(out, QByteArrayView(joined).sliced(m_pathStart, pathEnd - m_pathStart));
    const qsizetype mergedPathEnd = out.size();
    out.append(QByteArrayView(joined).sliced(pathEnd));
    mergeRepeatedSlashes(out, m_pathStart, mergedPathEnd);
    return out;
}

QByteArray WebAddressBase::resolve(QByteArrayView link) const
{
    QByteArray scratch;
    QByteArrayView clean;
    if (!cleaned(link, scratch, clean))
        return {};
    if (m_url.isValid() && isPlainLink(clean)) {
        QByteArray out = joinedPlain(clean);
        return out.size() > kLongestAddress ? QByteArray() : out;
    }
    const QByteArray text = forQUrl(clean, m_scheme);
    if (text.isEmpty())
        return {};
    const QUrl reference = QUrl::fromEncoded(text, QUrl::TolerantMode);
    if (!reference.isValid())
        return {};
    QUrl url;
    if (m_url.isValid())
        url = m_url.resolved(reference);
    else if (!reference.isRelative())
        url = reference.resolved(reference);
    else
        return {};
    QByteArray out = canonicalText(url);
    if (out.size() > kLongestAddress)
        return {};
    return out;
}

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal number of one to maxDigits digits without a leading zero, at
// most max.
bool isPlainNumber(QByteArrayView text, int maxDigits, int max)
{
    if (text.isEmpty() || text.size() > maxDigits || (text.size() > 1 && text[0] == '0'))
        return false;
    int value = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= max;
}

// A host name in lower case as QUrl leaves it: labels of letters, digits
// and inner hyphens. A host every label of which could be a number (decimal,
// or "0x" hex) is an IPv4 address to QUrl, which rewrites all but the
// dotted-quad form.
bool isCanonicalHost(QByteArrayView host)
{
    bool numeric = true;
    qsizetype labels = 0;
    for (qsizetype from = 0; from <= host.size(); ++labels) {
        qsizetype end = host.indexOf('.', from);
        if (end < 0)
            end = host.size();
        const QByteArrayView label = host.sliced(from, end - from);
        if (label.isEmpty() || label.front() == '-' || label.back() == '-')
            return false;
        bool digits = true;
        for (const char c : label) {
            if (!((c >= 'a' && c <= 'z') || isDigit(c) || c == '-'))
                return false;
            digits = digits && isDigit(c);
        }
        numeric = numeric && (digits || label.startsWith("0x"));
        if (numeric && !(digits && isPlainNumber(label, 3, 255)))
            return false;
        from = end + 1;
    }
    return !numeric || labels == 4;
}
} // namespace

bool isCanonicalUrl(QByteArrayView address)
{
    const bool http = address.startsWith("http://");
    if (!http && !address.startsWith("https://"))
        return false;
    const qsizetype hostStart = http ? 7 : 8;
    const qsizetype pathStart = address.indexOf('/', hostStart);
    if (pathStart < 0)
        return false; // the path is "/" at least
    QByteArrayView host = address.sliced(hostStart, pathStart - hostStart);
    if (const qsizetype colon = host.indexOf(':'); colon >= 0) {
        const QByteArrayView port = host.sliced(colon + 1);
        if (!isPlainNumber(port, 5, 65535) || port == (http ? "80" : "443"))
            return false;
        host = host.first(colon);
    }
    if (!isCanonicalHost(host))
        return false;
    // The path is as the canonical form leaves it: its dot segments gone,
    // its repeated slashes merged (the query keeps both).
    qsizetype queryStart = address.indexOf('?', pathStart);
    if (queryStart < 0)
        queryStart = address.size();
    const QByteArrayView path = address.sliced(pathStart, queryStart - pathStart);
    if (hasDotSegment(path) || path.contains("//"))
        return false;
    for (qsizetype i = pathStart; i < address.size(); ++i) {
        const char c = address[i];
        if (c == '%') {
            // An escape stays as it is unless it stands for a byte the
            // canonical form spells plainly, or has lower-case digits.
            if (i + 2 >= address.size())
                return false;
            const char high = address[i + 1];
            const char low = address[i + 2];
            const auto upperHex = [](char h) { return isDigit(h) || (h >= 'A' && h <= 'F'); };
            if (!upperHex(high) || !upperHex(low))
                return false;
            const int byte =
                ((isDigit(high) ? high - '0' : high - 'A' + 10) << 4) | (isDigit(low) ? low - '0' : low - 'A' + 10);
            if (isAlpha(char(byte)) || isDigit(char(byte)) || byte == '-' || byte == '.' || byte == '_' || byte == '~')
                return false;
            i += 2;
        } else if (!kPlain.value[static_cast<unsigned char>(c)]) {
            return false;
        }
    }
    return true;
}

QByteArray canonicalUrl(QByteArrayView address)
{
    // Addresses read back from the store or a record are canonical already:
    // a look at their bytes instead of a round through QUrl.
    if (isCanonicalUrl(address))
        return address.toByteArray();
    const QByteArray out = canonicalText(absoluteUrl(address));
    return out.isEmpty() ? address.toByteArray() : out;
}

void PageLinkBase::takeBaseHref(QByteArrayView href)
{
    if (m_baseSeen)
        return;
    m_baseSeen = true;
    const QByteArray address = m_page.resolve(href);
    if (!address.isEmpty())
        m_base = WebAddressBase(address);
}
