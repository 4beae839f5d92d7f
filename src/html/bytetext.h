#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Small helpers for page texts, which are byte strings: only a..z change case
// and every byte above 127 is an ordinary character.
namespace ByteText {

inline char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - ('a' - 'A')) : c;
}

// Compares a text with an upper-case ASCII name, changing only a..z.
inline bool equalsUpper(QByteArrayView text, QByteArrayView upperName)
{
    if (text.size() != upperName.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (upper(text[i]) != upperName[i])
            return false;
    return true;
}

inline QByteArray toUpper(QByteArrayView text)
{
    QByteArray out(text.data(), text.size());
    for (char &c : out)
        c = upper(c);
    return out;
}

// The whole number of a text: an optional sign and decimal digits that fit
// an int; 0 for anything else, also for the empty text.
int wholeNumber(QByteArrayView text);

// True when the text is empty or holds only blanks and control bytes.
bool isBlankText(QByteArrayView text);

} // namespace ByteText

namespace ByteText {
// The first maxBytes bytes of a text, moved back so that a UTF-8 character
// is never split. Bytes that are not UTF-8 are cut at maxBytes.
QByteArray cutAtCharacter(const QByteArray &text, qsizetype maxBytes);
} // namespace ByteText
