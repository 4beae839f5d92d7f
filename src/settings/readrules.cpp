/*
 * Parses stored field texts: strict decimal numbers, fields split at a separator, and two flag
 * readings with opposite defaults.
 */
#include "settings/readrules.h"

namespace ReadRules {

int number(const QByteArray &text)
{
    // Strict decimal: an optional sign and digits, nothing else.
    qsizetype i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    // A lone sign counts as empty and gives 0.
    if (i == text.size())
        return 0;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9')
            return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    // Digits that overflow int make toInt fail, which gives 0.
    return ok ? value : 0;
}

QByteArray nextField(const QByteArray &text, qsizetype &pos, char separator)
{
    if (pos >= text.size())
        return {};
    qsizetype bar = text.indexOf(separator, pos);
    if (bar < 0)
        bar = text.size();
    QByteArray field = text.mid(pos, bar - pos);
    // On the last field pos lands past the end of the text, so every later call returns empty.
    pos = bar + 1;
    return field;
}

bool flagOne(const QByteArray &text)
{
    return text == "1";
}

bool flagZero(const QByteArray &text)
{
    return text != "0";
}

} // namespace ReadRules
