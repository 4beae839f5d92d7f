#pragma once

#include <QByteArray>

// The read rules of stored texts.
namespace ReadRules {
// Decimal integer text; anything else (also empty) is 0.
int number(const QByteArray &text);
// "1" is on, anything else off.
bool flagOne(const QByteArray &text);
// "0" is off, anything else on.
bool flagZero(const QByteArray &text);
// One field ending at the next separator ("|" unless told), from pos; pos
// moves past that separator. Past the end of the text every field is empty.
QByteArray nextField(const QByteArray &text, qsizetype &pos, char separator = '|');
inline QByteArray flagText(bool on)
{
    return on ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}
inline QByteArray numberText(int n)
{
    return QByteArray::number(n);
}
} // namespace ReadRules
