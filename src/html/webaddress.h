#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QUrl>

// Addresses as a browser reads them off a page, in one canonical form so
// that the same address is always spelled the same:
// - scheme and host in lower case (a host in another script in its
//   "xn--" form), no default port, "/" for an empty path;
// - "." and ".." segments gone, never climbing above the host, and then
//   repeated slashes in the path merged into one, as servers read them
//   ("a//b.png" is "a/b.png"; the query keeps its slashes);
// - no fragment;
// - every byte a request may not carry percent-encoded (blanks as %20,
//   bytes above 127 one by one, a '%' that starts no escape as %25),
//   escapes of letters, digits and "-._~" decoded, hex digits upper-case;
// - '|' and a '*' followed by another '*' escaped too, because a link
//   record uses "|", "**" and "*#" as its separators.
// Only http and https addresses are web addresses.

// Longest address kept; anything longer is dropped where it is found.
inline constexpr qsizetype kLongestAddress = 8000;

// The address against which the links of one page are resolved: the page's
// own address, or its <base href> resolved against that.
class WebAddressBase
{
public:
    WebAddressBase() = default;
    // Not valid unless address is an absolute web address.
    explicit WebAddressBase(QByteArrayView address);

    bool isValid() const { return m_url.isValid(); }

    // The link as a browser resolves it on the page, in canonical form.
    // Empty when it leads to nothing a crawl could fetch: a reference to the
    // page itself (empty or "#..." alone), another scheme (mailto:,
    // javascript:, data:, tel:, ftp: ...), a control character other than
    // tab and line breaks, a host that cannot be, or more than
    // kLongestAddress characters. Tabs and line breaks inside the link are
    // dropped and blanks around it trimmed first, as browsers do.
    QByteArray resolve(QByteArrayView link) const;

private:
    QByteArray joinedPlain(QByteArrayView link) const;

    QUrl m_url;
    QByteArray m_scheme; // "http" or "https"
    QByteArray m_text; // the base in canonical form
    qsizetype m_pathStart = 0; // where its path begins in m_text
    qsizetype m_directoryEnd = 0; // just after the last '/' of that path
    qsizetype m_queryStart = 0; // its '?', or its end
};

// What a page's links resolve against: the page's own address until its
// first <base href>; a later one, or one that is no web address, changes
// nothing.
class PageLinkBase
{
public:
    PageLinkBase() = default;
    explicit PageLinkBase(QByteArrayView pageUrl)
        : m_page(pageUrl)
        , m_base(m_page)
    { }

    QByteArray resolve(QByteArrayView link) const { return m_base.resolve(link); }
    void takeBaseHref(QByteArrayView href);

private:
    WebAddressBase m_page;
    WebAddressBase m_base;
    bool m_baseSeen = false;
};

// The canonical form of an absolute web address: what every duplicate check
// compares. Anything else (a relative address, another scheme, an address
// that cannot be one) comes back unchanged, so it still compares as itself.
QByteArray canonicalUrl(QByteArrayView address);
// Whether address is in canonical form already, judged by its bytes alone:
// true only where canonicalUrl gives it back unchanged (some canonical
// addresses, such as hosts in "xn--" form with an IPv4-like label, are
// judged by canonicalUrl the long way).
bool isCanonicalUrl(QByteArrayView address);
