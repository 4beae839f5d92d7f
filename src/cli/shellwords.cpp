/*
 * Builds the text the command line prints for users to paste back into a shell: quoted words,
 * ready-made command hints and the one-line usage error, which the shared usageError here and
 * commands writing to their own streams both use.
 */
#include "cli/shellwords.h"

#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {
bool isPlain(QChar c)
{
    // Allowed bare: ASCII letters, digits and _-./:@%+=, ; anything else, including spaces and
    // non-ASCII letters, forces quoting.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
        || QStringView(u"_-./:@%+=,").contains(c);
}
} // namespace

QString shellQuoted(const QString &word)
{
    // An empty word is quoted as '' so that it still passes as one argument.
    if (!word.isEmpty() && std::all_of(word.begin(), word.end(), isPlain))
        return word;
    QString quoted = word;
    // Inside single quotes only the quote itself is special, so each ' becomes '\'' (close,
    // escaped quote, reopen). Example: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString commandHint(const char *command, const QString &name)
{
    // Example: the name -x gives "lumora continue -- -x"; the name My Site gives "lumora continue
    // 'My Site'".
    return QStringLiteral("lumora %1 %2%3")
        .arg(QLatin1String(command), name.startsWith(QLatin1Char('-')) ? QStringLiteral("-- ") : QString(),
             shellQuoted(name));
}

QString usageErrorLine(const char *command, const QString &reason)
{
    QString text = reason.simplified();
    // The parser's sentences ("Unknown option 'x'.") read as the rest of ours.
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // Example: "Unknown option 'x'." ends as "unknown option 'x'".
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    const QString help =
        command ? QStringLiteral("lumora %1 --help").arg(QLatin1String(command)) : QStringLiteral("lumora --help");
    return QStringLiteral("lumora: error: %1 (see %2)\n").arg(text, help);
}

QString parserErrorReason(const QCommandLineParser &parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return parser.errorText();
    const QString &name = unknown.constFirst();
    // Only the first unknown name is reported, shown with one dash if it is a single letter and
    // two otherwise: bogus becomes --bogus.
    return QStringLiteral("unknown option '%1%2'").arg(name.size() == 1 ? "-" : "--", name);
}

int usageError(const char *command, const QString &reason)
{
    std::fputs(qPrintable(usageErrorLine(command, reason)), stderr);
    std::fflush(stderr);
    return 2;
}
