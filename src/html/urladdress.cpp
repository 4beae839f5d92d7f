#include "html/urladdress.h"

#include "html/bytetext.h"
#include "html/webaddress.h"

#include <cstring>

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

QByteArray ResolveUrl(QByteArrayView base, QByteArrayView text)
{
    const qsizetype bar = text.indexOf('|');
    const QByteArrayView leading = bar < 0 ? text : text.first(bar);
    // The pair row of a picture saved outside thumbnails mode is
    // "*#bbb.html|" behind the web directory: its first field holds the
    // page marker, not an address, and the stored rows keep that form.
    if (leading.contains("*#"))
        return joined(WebDirectoryOf(base), text);
    const QByteArray address = WebAddressBase(base).resolve(leading);
    if (address.isEmpty())
        return text.toByteArray();
    return joined(address, text.sliced(leading.size()));
}

QByteArray WebDirectoryOf(QByteArrayView address)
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

QByteArray OriginalNameOf(QByteArrayView address)
{
    return address.sliced(address.lastIndexOf('/') + 1).toByteArray();
}

QByteArray SiteRootOf(QByteArrayView address)
{
    const qsizetype scheme = address.indexOf("//");
    const qsizetype restStart = scheme < 0 ? 0 : scheme + 2;
    const QByteArrayView rest = address.sliced(restStart);
    const qsizetype slash = rest.indexOf('/');
    return address.first(restStart + (slash < 0 ? 0 : slash + 1)).toByteArray();
}

QByteArray StartAddressScheme(QByteArrayView typed)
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

QByteArray NormaliseStartUrl(QByteArrayView typed)
{
    QByteArray url;
    // A typed https address keeps its scheme instead of becoming
    // "http://https://...".
    if (startsWithUpper(typed, "HTTP://") || startsWithUpper(typed, "HTTPS://"))
        url = typed.toByteArray();
    else
        url = joined("http://", typed);

    if (url.endsWith('/'))
        return CanonicalUrl(url);
    const qsizetype slash = url.lastIndexOf('/');
    if (slash > 0 && url[slash - 1] == '/')
        return CanonicalUrl(url + '/');
    const QByteArrayView last = QByteArrayView(url).sliced(slash + 1);
    if (last.contains('.') || last.contains('?'))
        return CanonicalUrl(url);
    return CanonicalUrl(url + '/');
}
