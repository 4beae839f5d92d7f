#pragma once

#include <QString>
#include <QStringList>

// The substrings as the user gave them: the lines the editor lists, and the
// text the phrase locator splits into words. The text is every line after
// one blank, except that a dropped text spells it from its untrimmed pieces
// and closes it with two blanks.
struct Substrings
{
    QStringList lines;
    QString text;

    bool operator==(const Substrings &) const = default;
};

// The editor's text as lines: a last empty line (the text ends with a line
// break, or is empty) does not count; empty lines in between do.
Substrings editorSubstrings(const QString &editorText);
Substrings editorSubstrings(const QStringList &editorLines);

// A dropped text cut at every CR LF. A piece that is blank once trimmed is
// left out of both; the others go into the lines trimmed and into the text
// as they are. The last piece always counts, even when it is empty. A lone
// CR or LF is an ordinary character. An empty text gives no lines and no text: a drop of
// nothing changes nothing.
Substrings splitDroppedText(const QString &text);

// Whether a dropped text is a web address rather than substrings: more than
// six characters, no blank, and "http:" or "https:" at the start in any
// letter case.
bool isWebAddress(const QString &text);
