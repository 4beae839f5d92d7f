/*
 * Inverts every byte while keeping the length, so applying complementEncode twice gives back the
 * original text.
 */
#include "settings/complementencoding.h"

QByteArray complementEncode(const QByteArray &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(~static_cast<unsigned char>(text[i]));
    return out;
}
