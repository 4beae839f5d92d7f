#include "html/urladdress.h"

#include "html/bytetext.h"
#include "html/webaddress.h"

#include <cstring>
#include <optional>

namespace {
bool startsWithUpper(QByteArrayView text, QByteArrayView upperPrefix)
{
    return text.size() >= upperPrefix.size() && ByteText::equalsUpper(text.first(upperPrefix.size()), upperPrefix);
}

QByteArray joined(QByteArrayView a, QByteArrayView b)
{
    QByteArray out(a.size() + b.size(), Qt::Uninitialized);
    if (!a.isEmpty())
        std::memcpy(out.data(), a.data(), size_t(a.size()));
    if (!b.isEmpty())
        std::memcpy(out.data() + a.size(), b.data(), size_t(b.size()));
    return out;
}
} // namespace

QByteArray resolveUrl(QByteArrayView base, QByteArrayView text)
{
    const qsizetype bar = text.indexOf('|');
    const QByteArrayView leading = bar < 0 ? text : text.first(bar);
    // The pair row of a picture saved outside thumbnails mode is
    // "*#bbb.html|" behind the web directory: its first field holds the
    // page marker, not an address, and the stored rows keep that form.
    if (leading.contains("*#"))
        return joined(webDirectoryOf(base), text);
    const QByteArray address = WebAddressBase(base).resolve(leading);
    if (address.isEmpty())
        return text.toByteArray();
    return joined(address, text.sliced(leading.size()));
}

QByteArray webDirectoryOf(QByteArrayView address)
{
    const qsizetype question = address.indexOf('?');
    if (question >= 0) {
        const qsizetype slash = address.first(question).lastIndexOf('/');
        return slash < 0 ? QByteArray() : address.first(slash + 1).toByteArray();
    }
    if (address.endsWith('/'))
        return address.toByteArray();
    const qsizetype slash = address.lastIndexOf('/');
    if (slash < 0)
        return {};
    if (slash > 0 && address[slash - 1] == '/')
        return joined(address, "/");
    return address.first(slash + 1).toByteArray();
}

QByteArray originalNameOf(QByteArrayView address)
{
    return address.sliced(address.lastIndexOf('/') + 1).toByteArray();
}

QByteArray siteRootOf(QByteArrayView address)
{
    const qsizetype scheme = address.indexOf("//");
    const qsizetype restStart = scheme < 0 ? 0 : scheme + 2;
    const QByteArrayView rest = address.sliced(restStart);
    const qsizetype slash = rest.indexOf('/');
    return address.first(restStart + (slash < 0 ? 0 : slash + 1)).toByteArray();
}

QByteArray startAddressScheme(QByteArrayView typed)
{
    const qsizetype colon = typed.indexOf(':');
    if (colon <= 0)
        return {};
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!isLetter(typed[0]))
        return {};
    for (qsizetype i = 1; i < colon; ++i) {
        const char c = typed[i];
        if (!isLetter(c) && !isDigit(c) && c != '+' && c != '-' && c != '.')
            return {};
    }
    // "localhost:8080/a" is a host and its port, as typed without "http://".
    qsizetype end = colon + 1;
    while (end < typed.size() && isDigit(typed[end]))
        ++end;
    if (end > colon + 1 && (end == typed.size() || typed[end] == '/' || typed[end] == '?' || typed[end] == '#'))
        return {};
    return typed.first(colon).toByteArray().toLower();
}

QByteArray normaliseStartUrl(QByteArrayView typed)
{
    QByteArray url;
    // A typed https address keeps its scheme instead of becoming
    // "http://https://...".
    if (startsWithUpper(typed, "HTTP://") || startsWithUpper(typed, "HTTPS://"))
        url = typed.toByteArray();
    else
        url = joined("http://", typed);

    // Fetched as typed: "http://h/strict" is not "http://h/strict/", which
    // a server may not have at all. Only an empty path becomes "/".
    QByteArray canonical = canonicalUrl(url);
    if (canonical != url || url.indexOf('/', url.indexOf("//") + 2) >= 0)
        return canonical;
    return url + '/';
}

namespace {
// The parts of an address that tell its site apart: the scheme, the host
// without its login part, and the port when it is not the scheme's own.
struct SiteOf
{
    QByteArray scheme;
    QByteArray host;
    QByteArray port; // empty for the scheme's default port
};

std::optional<SiteOf> siteOf(QByteArrayView address)
{
    const qsizetype marker = address.indexOf("://");
    if (marker <= 0)
        return std::nullopt;
    SiteOf site;
    site.scheme = address.first(marker).toByteArray().toLower();
    QByteArrayView authority = address.sliced(marker + 3);
    for (const char end : {'/', '?', '#'}) {
        const qsizetype at = authority.indexOf(end);
        if (at >= 0)
            authority = authority.first(at);
    }
    const qsizetype login = authority.lastIndexOf('@');
    if (login >= 0)
        authority = authority.sliced(login + 1);
    // "[::1]:8080": the colons of an IPv6 host are not its port.
    const qsizetype bracket = authority.lastIndexOf(']');
    const qsizetype colon = authority.lastIndexOf(':');
    if (colon > bracket) {
        site.port = authority.sliced(colon + 1).toByteArray();
        authority = authority.first(colon);
    }
    site.host = authority.toByteArray().toLower();
    if ((site.scheme == "http" && site.port == "80") || (site.scheme == "https" && site.port == "443"))
        site.port.clear();
    return site;
}

bool isWebScheme(const QByteArray &scheme)
{
    return scheme == "http" || scheme == "https";
}
} // namespace

bool withinSite(QByteArrayView siteRoot, QByteArrayView address)
{
    const std::optional<SiteOf> root = siteOf(siteRoot);
    if (!root)
        return address.contains(siteRoot); // no scheme to read a host by
    const std::optional<SiteOf> other = siteOf(address);
    if (!other || other->host != root->host || other->port != root->port)
        return false;
    return other->scheme == root->scheme || (isWebScheme(other->scheme) && isWebScheme(root->scheme));
}
