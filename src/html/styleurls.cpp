#include "html/styleurls.h"

#include "html/tagscanner.h"

namespace {
bool isBlank(char c)
{
    return TagScanner::isBlank(static_cast<unsigned char>(c)) || c == '\f';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// True when text holds "url(" at i, in any case, not as the end of a longer
// name (a "myurl(" is no url function).
bool urlFunctionAt(QByteArrayView text, qsizetype i)
{
    if (i + 4 > text.size() || text[i + 3] != '(' || lower(text[i]) != 'u' || lower(text[i + 1]) != 'r'
        || lower(text[i + 2]) != 'l')
        return false;
    if (i == 0)
        return true;
    const char before = text[i - 1];
    return !(TagScanner::isWordByte(static_cast<unsigned char>(before)) || before == '-' || before == '_');
}
} // namespace

QList<QByteArray> StyleUrls(QByteArrayView style)
{
    QList<QByteArray> urls;
    const qsizetype n = style.size();
    qsizetype i = 0;
    while (i + 4 <= n) {
        if (!urlFunctionAt(style, i)) {
            ++i;
            continue;
        }
        i += 4;
        while (i < n && isBlank(style[i]))
            ++i;
        qsizetype start = i;
        qsizetype end = i;
        if (i < n && (style[i] == '"' || style[i] == '\'')) {
            const char quote = style[i];
            start = ++i;
            while (i < n && style[i] != quote)
                ++i;
            end = i;
            while (i < n && style[i] != ')')
                ++i;
        } else {
            while (i < n && style[i] != ')')
                ++i;
            end = i;
            while (end > start && isBlank(style[end - 1]))
                --end;
        }
        if (end > start)
            urls.append(QByteArray(style.data() + start, end - start));
        ++i;
    }
    return urls;
}
