#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text of a page's bytes as a browser reads it, for what is shown as text
// (a title naming a search). Addresses stay bytes.

// The charset a Content-Type value names ("text/html; charset=ISO-8859-1"
// gives "iso-8859-1"), lower case; empty when it names none.
QByteArray charsetOfContentType(QByteArrayView contentType);

// The charset the page declares in its first 4 KB: <meta charset=...> or
// <meta http-equiv="Content-Type" content="...; charset=...">; empty when none.
QByteArray declaredPageCharset(QByteArrayView page);

// The bytes as text: UTF-8 when they are valid UTF-8, else in the charset
// given (through iconv), else Latin-1 as browsers read it (Windows-1252,
// then plain Latin-1 for its five unassigned bytes). Never a replacement
// character.
QString decodePageText(QByteArrayView bytes, QByteArrayView charset);
