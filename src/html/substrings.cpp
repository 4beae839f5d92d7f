/*
 * Builds the Substrings value from an editor's lines or from a dropped text, and tells a dropped
 * web address from substrings. Both builders put one blank before each kept piece when they spell
 * the text.
 */
#include "html/substrings.h"

#include <utility>

namespace {
const QChar kBlank = QLatin1Char(' ');

// Letter case of a to z only, as the rest of the program compares.
bool startsWithAscii(const QString &text, QLatin1StringView prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        QChar c = text.at(i);
        // Only a to z are upper-cased, so any other character is compared as it stands against the
        // upper-case prefix.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
        if (c != QLatin1Char(prefix.at(i)))
            return false;
    }
    return true;
}
} // namespace

Substrings editorSubstrings(const QStringList &editorLines)
{
    Substrings result;
    result.lines = editorLines;
    // Only one trailing empty line is dropped: ["x", ""] keeps ["x"], and ["x", "", ""] keeps
    // ["x", ""].
    if (!result.lines.isEmpty() && result.lines.constLast().isEmpty())
        result.lines.removeLast();
    for (const QString &line : std::as_const(result.lines))
        result.text += kBlank + line;
    return result;
}

Substrings editorSubstrings(const QString &editorText)
{
    // An editor holding nothing holds no line, not one empty line.
    if (editorText.isEmpty())
        return {};
    return editorSubstrings(editorText.split(QLatin1Char('\n')));
}

Substrings splitDroppedText(const QString &text)
{
    Substrings result;
    if (text.isEmpty())
        return result;
    QString piece;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            const QString trimmed = piece.trimmed();
            if (!trimmed.isEmpty()) {
                result.lines.append(trimmed);
                result.text += kBlank + piece;
            }
            piece.clear();
            ++i;
            continue;
        }
        piece += text.at(i);
    }
    // The last piece counts even when blank and goes into the text untrimmed, so "a\r\n" gives
    // lines ["a", ""] and the text " a   ".
    result.lines.append(piece.trimmed());
    result.text += kBlank + piece + kBlank + kBlank;
    return result;
}

bool isWebAddress(const QString &text)
{
    if (text.size() <= 6 || text.contains(kBlank))
        return false;
    return startsWithAscii(text, QLatin1StringView("HTTP:")) || startsWithAscii(text, QLatin1StringView("HTTPS:"));
}
