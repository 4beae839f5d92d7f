#include "html/urladdress.h"

#include "html/bytetext.h"

#include <cstring>

namespace {
// B up to, not including, the first '/' that has no '/' right before or
// after it; all of B when there is none.
QByteArrayView rootOf(QByteArrayView base)
{
    for (qsizetype i = 0; i < base.size(); ++i) {
        if (base[i] != '/')
            continue;
        const bool slashBefore = i > 0 && base[i - 1] == '/';
        const bool slashAfter = i + 1 < base.size() && base[i + 1] == '/';
        if (!slashBefore && !slashAfter)
            return base.first(i);
    }
    return base;
}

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
    if (!text.contains('/'))
        return joined(base, text);
    if (text.startsWith('/'))
        return joined(rootOf(base), text);
    if (text.startsWith("../")) {
        // Only one "../" goes; the search starts at the second-to-last
        // character so the base's own final '/' is passed over.
        qsizetype keep = 0;
        for (qsizetype i = base.size() - 2; i >= 0; --i) {
            if (base[i] == '/') {
                keep = i + 1;
                break;
            }
        }
        return joined(base.first(keep), text.sliced(3));
    }
    const char first = text.isEmpty() ? '\0' : text[0];
    if ((first == 'w' && text.startsWith("www.")) || (first == 'h' && (text.startsWith("http:") || text.startsWith("https:"))))
        return text.toByteArray();
    return joined(base, text);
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
        return url;
    const qsizetype slash = url.lastIndexOf('/');
    if (slash > 0 && url[slash - 1] == '/')
        return url + '/';
    const QByteArrayView last = QByteArrayView(url).sliced(slash + 1);
    if (last.contains('.') || last.contains('?'))
        return url;
    return url + '/';
}
