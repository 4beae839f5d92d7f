#include "html/bytetext.h"

#include <limits>

namespace ByteText {

int wholeNumber(QByteArrayView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return 0;
    // Accumulate towards the negative side so INT_MIN is representable.
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return 0;
    }
    if (negative)
        return static_cast<int>(-value);
    if (value > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(value);
}

bool isBlankText(QByteArrayView text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

} // namespace ByteText

namespace ByteText {

QByteArray cutAtCharacter(const QByteArray &text, qsizetype maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    auto byteAt = [&](qsizetype i) { return static_cast<unsigned char>(text[i]); };
    // The first dropped byte continues a character: step back over at most
    // three continuation bytes to the lead byte and cut before it.
    qsizetype cut = maxBytes;
    if ((byteAt(cut) & 0xC0) == 0x80) {
        qsizetype lead = cut - 1;
        while (lead >= 0 && maxBytes - lead <= 3 && (byteAt(lead) & 0xC0) == 0x80)
            --lead;
        if (lead >= 0 && byteAt(lead) >= 0xC0) {
            const int needed = byteAt(lead) >= 0xF0 ? 4 : byteAt(lead) >= 0xE0 ? 3 : 2;
            if (cut - lead < needed)
                cut = lead;
        }
    }
    return text.first(cut);
}

} // namespace ByteText
