/*
 * Builds file names for saved pictures from web names. webPictureName moves a query before the
 * picture extension and cleans the result with sanitizeFileName. nameWithTypeExtension makes the
 * ending match the class the response declared, and fitFileName cuts a name to a UTF-8 byte limit.
 * stampedName and numberedName give other forms of a name. pictureExtensionLength recognizes
 * extensions from the endings listed in kPictureTypes, and utf8Length gives byte lengths.
 */
#include "pictures/picturenames.h"

#include "html/urlclass.h"

namespace {

bool refusedInFileName(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
        return true;
    switch (u) {
    case u'"':
    case u'*':
    case u'/':
    case u':':
    case u'<':
    case u'>':
    case u'?':
    case u'\\':
    case u'|':
        return true;
    default:
        return false;
    }
}

bool turnsTextAround(char16_t u)
{
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F || u == 0x061C;
}

qsizetype utf8Length(QStringView text)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // A valid surrogate pair is one character of 4 UTF-8 bytes, and a lone surrogate counts 3.
        // Example: "aé€" counts 1 + 2 + 3 = 6.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            bytes += 4;
            ++i;
        } else {
            bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        }
    }
    return bytes;
}

// The locale's long time format less its time-zone field: a zone name would
// put a long, locale-dependent word into every file name.
QString timeFormatWithoutZone(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString kept;
    bool quoted = false;
    // Text inside single quotes is literal, so a 't' there stays, and the quotes themselves are
    // kept. Example: "h:mm:ss AP t" becomes "h:mm:ss AP" once trimmed.
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        kept += c;
    }
    return kept.trimmed();
}

// The length of the picture extension (with its dot) that ends path, or 0.
qsizetype pictureExtensionLength(QStringView path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // A name with no dot, or with only a leading one as in ".jpg", has no extension. Example:
    // "a.jpeg" has its dot at 1 and gives 6 - 1 = 5.
    if (dot <= 0)
        return 0;
    const QStringView extension = path.mid(dot + 1);
    for (const PictureType &type : kPictureTypes) {
        for (const std::string_view ending : type.endings) {
            if (!ending.empty()
                && extension.compare(QLatin1String(ending.data(), qsizetype(ending.size())), Qt::CaseInsensitive) == 0)
                return path.size() - dot;
        }
    }
    return 0;
}

} // namespace

QString webPictureName(const QString &lastSegment)
{
    QString name = lastSegment;
    const qsizetype question = name.indexOf(u'?');
    // Only the first '?' splits the name, and not when it is at position 0. Later ones stay in the
    // query and become '-' when sanitized, as does the '?' of a name with no picture extension
    // before it.
    if (question > 0) {
        const QStringView path = QStringView(name).left(question);
        const qsizetype extensionLength = pictureExtensionLength(path);
        if (extensionLength > 0) {
            const QString extension = path.right(extensionLength).toString();
            name = path.chopped(extensionLength).toString() + u'-' + name.mid(question + 1) + extension;
        }
    }
    return sanitizeFileName(name).trimmed();
}

QString nameWithTypeExtension(const QString &name, UrlClass type)
{
    const PictureType *row = pictureTypeOf(type);
    if (!row)
        return name;
    const qsizetype extensionLength = pictureExtensionLength(name);
    // The extension without its dot, or empty when the name has no extension of any picture type.
    const QStringView extension = QStringView(name).right(extensionLength > 0 ? extensionLength - 1 : 0);
    for (const std::string_view ending : row->endings) {
        if (extensionLength > 0 && !ending.empty()
            && extension.compare(QLatin1String(ending.data(), qsizetype(ending.size())), Qt::CaseInsensitive) == 0)
            return name;
    }
    // Needs the row to list at least one ending. Example: "photo.jpg" for another type keeps
    // "photo" and gets that type's first ending. A non-picture tail such as ".php" is kept, and
    // the ending is added after it.
    const std::string_view first = row->endings[0];
    return name.left(name.size() - extensionLength) + u'.' + QLatin1String(first.data(), qsizetype(first.size()));
}

QString sanitizeFileName(const QString &name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (const QChar c : name) {
        if (turnsTextAround(c.unicode()))
            continue;
        cleaned += refusedInFileName(c) ? QChar(u'-') : c;
    }
    // Runs after the removals above, so a direction mark placed in front cannot shield a dot:
    // "..x" becomes "--x".
    for (QChar &c : cleaned) {
        if (c != u'.')
            break;
        c = u'-';
    }
    return cleaned;
}

QString fitFileName(const QString &name, int maxBytes)
{
    if (utf8Length(name) <= maxBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    const bool keepExtension = dot > 0 && name.size() - dot <= 17;
    const QString extension = keepExtension ? name.mid(dot) : QString();
    QString stem = keepExtension ? name.left(dot) : name;
    const qsizetype room = maxBytes - utf8Length(extension);
    // Cuts one UTF-16 unit at a time, and a high surrogate left at the end goes too. Example:
    // maxBytes 10 and "abcdefghij.png" leave room 6 and give "abcdef.png".
    while (!stem.isEmpty() && utf8Length(stem) > room) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + extension;
}

QString stampedName(const QString &name, const QDateTime &when, const QLocale &locale)
{
    // The picture types whose extension has four letters keep their dot too.
    const QString last4 = name.right(4);
    const bool fourLetters = name.size() > 4 && name.at(name.size() - 5) == u'.'
        && (last4.compare(QLatin1String("WEBP"), Qt::CaseInsensitive) == 0
            || last4.compare(QLatin1String("AVIF"), Qt::CaseInsensitive) == 0);
    const bool jpeg = last4.compare(QLatin1String("JPEG"), Qt::CaseInsensitive) == 0;
    // The "JPEG" test reads only the last four characters. qMin keeps a name shorter than the tail
    // whole as the tail, so "ab" becomes "_" + stamp + "ab".
    qsizetype extensionLength = qMin<qsizetype>(jpeg || fourLetters ? 5 : 4, name.size());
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

QString stampedName(const QString &name)
{
    return stampedName(name, QDateTime::currentDateTime(), QLocale::system());
}

QString numberedName(const QString &name, int n)
{
    const QString number = QStringLiteral("(%1)").arg(n);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at position 0 or at the end is no extension: ".hidden" gives ".hidden(2)" and "a."
    // gives "a.(2)".
    if (dot <= 0 || dot == name.size() - 1)
        return name + number;
    return name.left(dot) + number + name.mid(dot);
}
