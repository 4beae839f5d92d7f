#include "html/urlclass.h"

#include "html/bytetext.h"

namespace {
// The last n characters of a text, upper-cased, equal name (shorter texts
// compare their whole text).
bool endsWithUpper(QByteArrayView text, QByteArrayView upperName)
{
    const qsizetype n = upperName.size();
    return ByteText::equalsUpper(text.size() <= n ? text : text.last(n), upperName);
}
} // namespace

int ClassifyUrl(QByteArrayView url)
{
    if (url.contains('?'))
        return UrlPage;
    if (endsWithUpper(url, "JPG") || endsWithUpper(url, "JPEG"))
        return UrlJpeg;
    if (endsWithUpper(url, "GIF"))
        return UrlGif;
    if (endsWithUpper(url, "PNG"))
        return UrlPng;
    if (endsWithUpper(url, "HTM") || endsWithUpper(url, "TML"))
        return UrlPage;
    if (url.endsWith('/'))
        return UrlPage;
    if (endsWithUpper(url, ".EXE") || endsWithUpper(url, ".MPG") || endsWithUpper(url, "MPEG"))
        return UrlRefused;
    return UrlPage;
}

bool IsJpegName(QByteArrayView name)
{
    return endsWithUpper(name, "JPG");
}
