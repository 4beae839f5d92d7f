#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The character references of an attribute value decoded as a browser
// decodes them: "&amp;", "&#233;", "&#xE9;" and every named reference of
// HTML. What they stand for is written in UTF-8. An old reference written
// without its ";" is decoded unless a letter, a digit or "=" follows, so
// "?a=1&copy=2" keeps its "&copy". Anything that is no reference stays as it is.
QByteArray decodeAttributeCharRefs(QByteArrayView value);
