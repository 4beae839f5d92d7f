#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Address helpers. Addresses are byte strings; nothing is decoded.

// The link record text (or bare address) with its leading address made
// absolute against base, a web directory ending in '/'. A pair address
// further on stays as found.
QByteArray ResolveUrl(QByteArrayView base, QByteArrayView text);

// The address up to and including the '/' that ends its directory:
// "http://h/a/b.jpg" gives "http://h/a/", "http://h" gives "http://h/".
QByteArray WebDirectoryOf(QByteArrayView address);

// The characters after the last '/' (the whole address without one); a
// query stays part of it.
QByteArray OriginalNameOf(QByteArrayView address);

// The scheme and its "//", then the rest up to and including its first '/':
// "http://h/a/b.html" gives "http://h/", "http://h" gives "http://".
QByteArray SiteRootOf(QByteArrayView address);

// A typed start address in its normal form: "http://" in front unless it
// already starts with "http://" or "https://" (any letter case), and a final
// '/' for a bare host or a directory. A file address stays as it is.
QByteArray NormaliseStartUrl(QByteArrayView typed);
