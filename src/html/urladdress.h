#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Address helpers. Addresses are byte strings.

// The link record text (or bare address) with its leading address resolved
// against base, an absolute address (the page it was found on, or its web
// directory), as WebAddressBase::resolve does; an address that is already
// absolute only takes the canonical form. Stored records may still hold
// addresses relative as found, so this takes both. A leading address that
// is no web address leaves the text unchanged; a pair address further on
// is never touched.
QByteArray resolveUrl(QByteArrayView base, QByteArrayView text);

// The address up to and including the '/' that ends its directory:
// "http://h/a/b.jpg" gives "http://h/a/", "http://h" gives "http://h/".
QByteArray webDirectoryOf(QByteArrayView address);

// The characters after the last '/' (the whole address without one); a
// query stays part of it.
QByteArray originalNameOf(QByteArrayView address);

// The scheme and its "//", then the rest up to and including its first '/':
// "http://h/a/b.html" gives "http://h/", "http://h" gives "http://".
QByteArray siteRootOf(QByteArrayView address);

// The scheme a typed start address names, in lower case ("ftp" for
// "FTP://h/", "javascript" for "javascript:go()"); empty when it names none,
// as in "www.a.com/x" or "localhost:8080/" (a host and its port).
QByteArray startAddressScheme(QByteArrayView typed);

// Whether address belongs to the site whose root is siteRoot (as
// siteRootOf gives it): the same host and port, where the default port of
// http and of https is no port, and http and https are the same site
// ("http://h/" and "https://h:443/x" are one site, "http://h:8080/" is
// another). A root without a scheme falls back to containing it.
bool withinSite(QByteArrayView siteRoot, QByteArrayView address);

// A typed start address in its normal form: "http://" in front unless it
// already starts with "http://" or "https://" (any letter case), "/" for
// an empty path, and then the canonical form of canonicalUrl, so that the
// start site root compares with the addresses found on its pages. A path
// is kept as typed: "http://h/pics" is not "http://h/pics/".
QByteArray normaliseStartUrl(QByteArrayView typed);
