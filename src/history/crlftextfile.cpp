/*
 * Splits text into lines at CR, LF or CRLF, and writes lines back with CRLF after each one,
 * replacing the whole file through writeFileAtomically.
 */
#include "history/crlftextfile.h"

#include "platform/atomicfile.h"

QList<QByteArray> splitTextLines(const QByteArray &text)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.append(text.mid(start, i - start));
            // CRLF counts as one break: "a\r\n\r\nb" gives "a", "", "b", and a trailing break adds
            // no empty last line.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QByteArray crlfText(const QList<QByteArray> &lines)
{
    QByteArray text;
    for (const QByteArray &line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

bool writeCrlfLines(const QString &path, const QList<QByteArray> &lines, QString *error)
{
    QString reason;
    if (writeFileAtomically(path, crlfText(lines), &reason))
        return true;
    if (error)
        *error = QStringLiteral("Cannot write %1: %2").arg(path, reason);
    return false;
}
