#include "html/charrefs.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
struct NamedRef
{
    const char *name;
    const char *text;
};

constexpr NamedRef kNamedRefs[] = {
#include "html/charreftable.inc"
};

// Longest name in the table, ";" included.
constexpr qsizetype kLongestName = 32;

bool isAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

const NamedRef *findName(QByteArrayView name)
{
    static constexpr NamedRef kAmp{"amp;", "&"};
    if (name == "amp;")
        return &kAmp; // by far the most common one

    const auto less = [](const NamedRef &ref, QByteArrayView key) { return QByteArrayView(ref.name).compare(key) < 0; };
    const auto *end = std::end(kNamedRefs);
    const auto *it = std::lower_bound(std::begin(kNamedRefs), end, name, less);
    return it != end && QByteArrayView(it->name) == name ? it : nullptr;
}

void appendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Numbers 0x80..0x9F name the characters windows-1252 has there, as pages
// written in that code page meant them.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t numberedCharacter(char32_t n)
{
    if (n == 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF))
        return 0xFFFD;
    if (n >= 0x80 && n <= 0x9F)
        return kWindows1252[n - 0x80];
    return n;
}

// At value[i] == '&': appends what the reference stands for and returns the
// position after it, or returns i when there is no reference there.
qsizetype decodeOne(QByteArrayView value, qsizetype i, QByteArray &out)
{
    const qsizetype size = value.size();
    qsizetype p = i + 1;
    if (p < size && value[p] == '#') {
        ++p;
        const bool hex = p < size && (value[p] == 'x' || value[p] == 'X');
        if (hex)
            ++p;
        const qsizetype digits = p;
        char32_t n = 0;
        for (; p < size; ++p) {
            const char c = value[p];
            int d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                break;
            // Past the last character the number no longer matters; stop
            // it from overflowing.
            n = std::min<char32_t>(n * (hex ? 16 : 10) + char32_t(d), 0x110000);
        }
        if (p == digits)
            return i;
        if (p < size && value[p] == ';')
            ++p;
        appendUtf8(out, numberedCharacter(n));
        return p;
    }
    const qsizetype nameStart = p;
    while (p < size && isAlnum(value[p]) && p - nameStart < kLongestName)
        ++p;
    if (p == nameStart || (p < size && isAlnum(value[p])))
        return i;
    if (p < size && value[p] == ';') {
        if (const NamedRef *ref = findName(value.sliced(nameStart, p + 1 - nameStart))) {
            out += ref->text;
            return p + 1;
        }
    }
    // An old name written without its ";". Not before "=": there it is
    // more likely a query parameter ("&copy=2") than a character.
    if (p < size && value[p] == '=')
        return i;
    if (const NamedRef *ref = findName(value.sliced(nameStart, p - nameStart))) {
        out += ref->text;
        return p;
    }
    return i;
}
} // namespace

QByteArray decodeAttributeCharRefs(QByteArrayView value)
{
    qsizetype amp = value.indexOf('&');
    if (amp < 0)
        return value.toByteArray();
    QByteArray out;
    out.reserve(value.size());
    qsizetype from = 0;
    while (amp >= 0) {
        out.append(value.sliced(from, amp - from));
        const qsizetype next = decodeOne(value, amp, out);
        if (next == amp) {
            out += '&';
            from = amp + 1;
        } else {
            from = next;
        }
        amp = value.indexOf('&', from);
    }
    out.append(value.sliced(from));
    return out;
}
