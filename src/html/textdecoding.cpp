/*
 * Finds the charset a Content-Type value or a page's meta tags name, and turns page bytes into a
 * QString. Both finders use charsetAfterMarker, which lower-cases its input and takes the token
 * after "charset=". decodePageText tries UTF-8, then the named charset through iconv, with Latin-1
 * names read as Windows-1252, and falls back to plain Latin-1.
 */
#include "html/textdecoding.h"

#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>
#include <memory>
#include <optional>

namespace {

bool isTokenByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.' || c == ':';
}

// The value after the first "charset=" (any case) in text, lower case.
QByteArray charsetAfterMarker(QByteArrayView text)
{
    const QByteArray lower = text.toByteArray().toLower();
    qsizetype at = lower.indexOf("charset");
    while (at >= 0) {
        // Skips the seven letters of "charset"; in "charsets" the next byte is neither blank nor
        // '=', so the search moves on.
        qsizetype i = at + 7;
        while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t'))
            ++i;
        if (i < lower.size() && lower[i] == '=') {
            ++i;
            while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t' || lower[i] == '"' || lower[i] == '\''))
                ++i;
            const qsizetype start = i;
            while (i < lower.size() && isTokenByte(lower[i]))
                ++i;
            // An empty value, as in "charset=;", is passed over and a later "charset" may still
            // give one.
            if (i > start)
                return lower.mid(start, i - start);
        }
        at = lower.indexOf("charset", at + 7);
    }
    return {};
}

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

struct IconvCloser
{
    void operator()(void *handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

// Null when iconv does not know the charset or the bytes are not in it.
std::optional<QString> viaIconv(QByteArrayView bytes, const QByteArray &charset)
{
    const iconv_t opened = iconv_open("UTF-8", charset.constData());
    if (opened == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr): how iconv_open says it failed
        return std::nullopt;
    const std::unique_ptr<void, IconvCloser> handle(opened);
    QByteArray in = bytes.toByteArray();
    // Four output bytes per input byte, the most one UTF-8 character takes, plus spare room, so a
    // single iconv call can take the whole input.
    QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
    char *inPointer = in.data();
    size_t inLeft = size_t(in.size());
    char *outPointer = out.data();
    size_t outLeft = size_t(out.size());
    // An invalid or incomplete sequence makes the result null, and the caller falls back to
    // Latin-1.
    if (iconv(opened, &inPointer, &inLeft, &outPointer, &outLeft) == size_t(-1))
        return std::nullopt;
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

} // namespace

QByteArray charsetOfContentType(QByteArrayView contentType)
{
    return charsetAfterMarker(contentType);
}

QByteArray declaredPageCharset(QByteArrayView page)
{
    // Only the first 4096 bytes are searched; a meta tag cut at that limit is read up to the cut.
    const QByteArray head = page.first(qMin<qsizetype>(page.size(), 4096)).toByteArray().toLower();
    qsizetype at = head.indexOf("<meta");
    while (at >= 0) {
        const qsizetype end = head.indexOf('>', at);
        const QByteArray tag = head.mid(at, end < 0 ? -1 : end - at);
        QByteArray charset = charsetAfterMarker(tag);
        if (!charset.isEmpty())
            return charset;
        at = end < 0 ? -1 : head.indexOf("<meta", end);
    }
    return {};
}

QString decodePageText(QByteArrayView bytes, QByteArrayView charset)
{
    if (isUtf8(bytes))
        return QString::fromUtf8(bytes);
    // Latin-1 as browsers read it, Windows-1252, whose extra letters (curly
    // quotes, the euro sign) pages labelled Latin-1 or not labelled do use.
    QByteArray name = charset.toByteArray();
    // The names the finders give are lower case, which these comparisons rely on: "ISO-8859-1" in
    // a Content-Type reaches here as "iso-8859-1" and becomes "windows-1252".
    if (name.isEmpty() || name == "iso-8859-1" || name == "latin1" || name == "us-ascii" || name == "ascii")
        name = "windows-1252";
    // Valid UTF-8 has already returned, so a "utf-8" label here means broken UTF-8, left to
    // Latin-1.
    if (!name.isEmpty() && name != "utf-8" && name != "utf8") {
        if (const std::optional<QString> text = viaIconv(bytes, name))
            return *text;
    }
    // Latin-1 maps each byte to one character, so this step cannot fail.
    return QString::fromLatin1(bytes);
}
