/*
 * Reads one attribute of a tag per call to next(), straight from the scanner's text and position,
 * and keeps the name and value as views into that text. appendValue then copies or decodes the
 * value. A byte class table, built at compile time, decides where names and values end. Each
 * next() leaves the scanner just after what it read, so a tag reader calls next() until it returns
 * false and then checks end().
 */
#include "html/tagattributes.h"

#include "html/charrefs.h"
#include "html/tagscanner.h"

#include <cstring>

namespace {
// Byte classes of attribute reading: the blanks of HTML (tab, LF, FF, CR,
// space), the bytes that end a name, and the one that ends an unquoted
// value besides a blank.
enum : unsigned char
{
    Blank = 1,
    EndsName = 2,
    EndsValue = 4
};

struct AttributeByteClasses
{
    unsigned char value[256] = {};
    constexpr AttributeByteClasses()
    {
        for (const char c : {' ', '\t', '\n', '\f', '\r'})
            value[static_cast<unsigned char>(c)] = Blank | EndsName | EndsValue;
        for (const char c : {'/', '=', '<'})
            value[static_cast<unsigned char>(c)] = EndsName;
        // '>' ends both a name and an unquoted value, while '/', '=' and '<' end only a name, so
        // "src=a/b=c" keeps its whole value.
        value[static_cast<unsigned char>('>')] = EndsName | EndsValue;
    }
};
constexpr AttributeByteClasses kClasses;

inline bool is(char c, unsigned char cls)
{
    return kClasses.value[static_cast<unsigned char>(c)] & cls;
}
} // namespace

bool nameMatchesUpper(QByteArrayView name, QByteArrayView upperName)
{
    if (name.size() != upperName.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (((c >= 'a' && c <= 'z') ? char(c - 32) : c) != upperName[i])
            return false;
    }
    return true;
}

bool TagAttributes::nameIs(QByteArrayView upperName) const
{
    return nameMatchesUpper(m_name, upperName);
}

bool TagAttributes::next()
{
    const char *const text = s.data();
    const qsizetype n = s.length();
    qsizetype p = s.position();
    // A '/' before a name is skipped like a blank, so the '/' of "/>" is passed and the '>' closes
    // the tag.
    while (p < n && (is(text[p], Blank) || text[p] == '/'))
        ++p;
    if (p >= n) {
        s.setPosition(n);
        m_end = End::TextEnded;
        return false;
    }
    if (text[p] == '>') {
        s.setPosition(p + 1);
        m_end = End::Closed;
        return false;
    }
    if (text[p] == '<') {
        s.setPosition(p);
        m_end = End::NewTag;
        return false;
    }
    // The first byte belongs to the name whatever it is (a browser reads
    // "<img =x>" as an attribute named "=x").
    const qsizetype nameStart = p++;
    while (p < n && !is(text[p], EndsName))
        ++p;
    m_name = QByteArrayView(text + nameStart, p - nameStart);
    qsizetype q = p;
    while (q < n && is(text[q], Blank))
        ++q;
    // Blanks may stand before the '=', as in "alt = x". With no '=', the scanner is left at q,
    // past those blanks.
    m_hasValue = q < n && text[q] == '=';
    m_value = {};
    if (!m_hasValue) {
        s.setPosition(q);
        return true;
    }
    ++q;
    while (q < n && is(text[q], Blank))
        ++q;
    if (q < n && (text[q] == '"' || text[q] == '\'')) {
        const qsizetype from = q + 1;
        const void *close = from < n ? std::memchr(text + from, text[q], size_t(n - from)) : nullptr;
        // A quote that never closes takes the rest of the text as the value and leaves the scanner
        // at the end.
        const qsizetype to = close ? static_cast<const char *>(close) - text : n;
        m_value = QByteArrayView(text + from, to - from);
        s.setPosition(close ? to + 1 : n);
        return true;
    }
    const qsizetype from = q;
    while (q < n && !is(text[q], EndsValue))
        ++q;
    m_value = QByteArrayView(text + from, q - from);
    s.setPosition(q);
    return true;
}

void TagAttributes::appendValue(QByteArray &out) const
{
    if (m_value.isEmpty())
        return;
    // Only a value that holds '&' goes through the decoder; any other value is copied as it is.
    if (std::memchr(m_value.data(), '&', size_t(m_value.size()))) {
        out += decodeAttributeCharRefs(m_value);
        return;
    }
    const qsizetype old = out.size();
    out.resize(old + m_value.size());
    std::memcpy(out.data() + old, m_value.data(), size_t(m_value.size()));
}
