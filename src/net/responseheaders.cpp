/*
 * Reads the few facts about a response header that the fetcher needs. contentLengthOf scans the
 * joined header text by position, while the other functions take a list of header lines and match
 * names without regard to case. isContentEncoded and retryAfterMs look up the first line of a name
 * through headerValue. hasConflictingContentLengths walks every line itself, because it must
 * compare all of them.
 */
#include "net/responseheaders.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

#include <limits>

namespace {
char upperAscii(char c)
{
    // ASCII only, so bytes above 127 pass unchanged whatever the locale.
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
} // namespace

qint64 contentLengthOf(const QByteArray &headerText)
{
    static const QByteArray kName = "CONTENT-LENGTH";
    // The copy is upper-cased so that the search for the name ignores case; positions in it are
    // the same as in the original text.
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
    // Reading stops at the first non-digit: "Content-Length: 12ab" gives 12, and no digits at all
    // give 0.
    for (; i < upper.size() && upper[i] >= '0' && upper[i] <= '9'; ++i) {
        const int digit = upper[i] - '0';
        // The overflow check comes before the multiplication: value*10+digit may not exceed kMax,
        // so once value passes (kMax-digit)/10 the result saturates to kMax.
        if (value > (kMax - digit) / 10)
            return kMax;
        value = value * 10 + digit;
    }
    return value;
}

QByteArray headerValue(const QList<QByteArray> &headerLines, QByteArrayView name)
{
    for (const QByteArray &line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        // A line without a colon, such as the status line, is skipped; blanks around the name are
        // ignored.
        if (QByteArrayView(line).first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

bool isContentEncoded(const QList<QByteArray> &headerLines)
{
    const QByteArray value = headerValue(headerLines, "Content-Encoding");
    // Content-Encoding may list several codings, and any non-empty one other than identity makes
    // the body encoded: "gzip, identity" is encoded, "identity" alone is not.
    for (const QByteArray &coding : value.split(',')) {
        const QByteArray name = coding.trimmed();
        if (!name.isEmpty() && name.compare("identity", Qt::CaseInsensitive) != 0)
            return true;
    }
    return false;
}

bool hasConflictingContentLengths(const QList<QByteArray> &headerLines)
{
    QByteArray first;
    for (const QByteArray &line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0
            || QByteArrayView(line).first(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        // One header may list the same value twice ("5, 5").
        for (const QByteArray &value : line.mid(colon + 1).split(',')) {
            const QByteArray trimmed = value.trimmed();
            // The first value seen is the reference, and each later one, whether in the same line
            // or another, must equal it byte for byte, so "5" and "05" conflict.
            if (first.isNull())
                first = trimmed;
            else if (trimmed != first)
                return true;
        }
    }
    return false;
}

std::optional<qint64> retryAfterMs(const QList<QByteArray> &headerLines, const QDateTime &now)
{
    const QByteArray value = headerValue(headerLines, "Retry-After");
    if (value.isEmpty())
        return std::nullopt;
    bool number = false;
    // A plain number is seconds, so "120" gives 120000 ms. A negative number gives nothing, and
    // the cap of 2^40 seconds keeps the multiplication by 1000 within qint64.
    const qint64 seconds = value.toLongLong(&number);
    if (number)
        return seconds < 0 ? std::nullopt : std::optional<qint64>(std::min<qint64>(seconds, qint64(1) << 40) * 1000);
    // The date forms HTTP allows, all in GMT: "Sun, 06 Nov 1994 08:49:37
    // GMT", "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994".
    // The day's name is dropped: it adds nothing, and read with a
    // two-digit year it would not match the century Qt assumes.
    QString text = QString::fromLatin1(value).simplified();
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    // The first two forms keep what follows the comma. The asctime form drops everything up to the
    // first space, which is the day's name: "Sun Nov 6 08:49:37 1994" becomes "Nov 6 08:49:37
    // 1994", simplified having already collapsed the double space.
    text = comma >= 0 ? text.mid(comma + 1).trimmed() : text.mid(text.indexOf(QLatin1Char(' ')) + 1);
    QDateTime when;
    for (const char *format : {"dd MMM yyyy hh:mm:ss 'GMT'", "dd-MMM-yy hh:mm:ss 'GMT'", "MMM d hh:mm:ss yyyy"}) {
        when = QLocale::c().toDateTime(text, QString::fromLatin1(format));
        if (!when.isValid())
            continue;
        // Two-digit years read as 19xx; HTTP takes the nearest century.
        if (when.date().year() < 1970)
            when = when.addYears(100);
        // setTimeZone keeps the parsed date and time fields and reads them as UTC, as HTTP dates
        // are.
        when.setTimeZone(QTimeZone::utc());
        break;
    }
    if (!when.isValid())
        return std::nullopt;
    // A date already past gives 0 instead of a negative wait.
    return std::max<qint64>(0, now.msecsTo(when));
}
