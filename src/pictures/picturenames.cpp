#include "pictures/picturenames.h"

namespace {

bool refusedInFileName(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
        return true;
    switch (u) {
    case u'"': case u'*': case u'/': case u':': case u'<':
    case u'>': case u'?': case u'\\': case u'|':
        return true;
    default:
        return false;
    }
}

// The locale's long time format less its time-zone field: a zone name would
// put a long, locale-dependent word into every file name.
QString timeFormatWithoutZone(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        kept += c;
    }
    return kept.trimmed();
}

} // namespace

QString SanitizeFileName(const QString &name)
{
    QString cleaned = name;
    for (QChar &c : cleaned) {
        if (refusedInFileName(c))
            c = u'-';
    }
    return cleaned;
}

QString StampedName(const QString &name, const QDateTime &when, const QLocale &locale)
{
    const bool jpeg = name.right(4).compare(QLatin1String("JPEG"), Qt::CaseInsensitive) == 0;
    qsizetype extensionLength = qMin<qsizetype>(jpeg ? 5 : 4, name.size());
    qsizetype stemLength = name.size() - extensionLength;
    // Keep a surrogate pair together.
    if (stemLength > 0 && name.at(stemLength - 1).isHighSurrogate())
        --stemLength;
    const QString stem = name.left(stemLength);
    const QString extension = name.mid(stemLength);

    QString stamp = locale.toString(when.date(), QLocale::ShortFormat) + u'_'
        + locale.toString(when.time(), timeFormatWithoutZone(locale));
    stamp.replace(u':', u'-');
    return stem + u'_' + stamp + extension;
}

QString StampedName(const QString &name)
{
    return StampedName(name, QDateTime::currentDateTime(), QLocale::system());
}

QString NumberedName(const QString &name, int n)
{
    const QString number = QStringLiteral("(%1)").arg(n);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return name + number;
    return name.left(dot) + number + name.mid(dot);
}
