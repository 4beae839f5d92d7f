#include "net/responseheaders.h"

#include <limits>

namespace {
char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
} // namespace

qint64 ContentLengthOf(const QByteArray &headerText)
{
    static const QByteArray kName = "CONTENT-LENGTH";
    QByteArray upper = headerText;
    for (char &c : upper)
        c = upperAscii(c);
    qsizetype i = upper.indexOf(kName);
    if (i < 0)
        return 0;
    i += kName.size();
    while (i < upper.size() && upper[i] == ' ')
        ++i;
    if (i < upper.size() && upper[i] == ':')
        ++i;
    while (i < upper.size() && (upper[i] == ' ' || upper[i] == '\t'))
        ++i;
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < upper.size() && upper[i] >= '0' && upper[i] <= '9'; ++i) {
        const int digit = upper[i] - '0';
        if (value > (kMax - digit) / 10)
            return kMax;
        value = value * 10 + digit;
    }
    return value;
}

QByteArray HeaderValue(const QList<QByteArray> &headerLines, QByteArrayView name)
{
    for (const QByteArray &line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        if (QByteArrayView(line).first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

bool HasConflictingContentLengths(const QList<QByteArray> &headerLines)
{
    QByteArray first;
    for (const QByteArray &line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0 || QByteArrayView(line).first(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        // One header may list the same value twice ("5, 5").
        for (const QByteArray &value : line.mid(colon + 1).split(',')) {
            const QByteArray trimmed = value.trimmed();
            if (first.isNull())
                first = trimmed;
            else if (trimmed != first)
                return true;
        }
    }
    return false;
}
