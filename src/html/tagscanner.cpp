#include "html/tagscanner.h"

#include "html/bytetext.h"

#include <cstring>

void TagScanner::setText(QByteArrayView text)
{
    m_text = text.data() ? text.data() : "";
    m_length = text.size();
    m_position = 0;
    m_kind = NoToken;
    m_tokenStart = 0;
    m_tokenLength = 0;
}

void TagScanner::readFrom(qsizetype start)
{
    m_tokenStart = start;
    qsizetype end = start + 1;
    if (isWordByte(static_cast<unsigned char>(m_text[start]))) {
        while (end < m_length && isWordByte(static_cast<unsigned char>(m_text[end])))
            ++end;
        m_kind = Word;
    } else {
        m_kind = Single;
    }
    m_tokenLength = end - start;
    m_position = end;
}

bool TagScanner::NextToken()
{
    qsizetype p = m_position;
    while (p < m_length && isBlank(static_cast<unsigned char>(m_text[p])))
        ++p;
    if (p >= m_length) {
        m_position = p;
        return false;
    }
    readFrom(p);
    return true;
}

bool TagScanner::NextRawToken()
{
    if (m_position >= m_length)
        return false;
    if (isBlank(static_cast<unsigned char>(m_text[m_position]))) {
        m_kind = Blank;
        ++m_position;
        return true;
    }
    readFrom(m_position);
    return true;
}

bool TagScanner::skipPast(char c)
{
    if (m_position >= m_length)
        return false;
    const void *hit = std::memchr(m_text + m_position, c, static_cast<size_t>(m_length - m_position));
    if (!hit) {
        m_position = m_length;
        return false;
    }
    m_position = static_cast<const char *>(hit) - m_text + 1;
    return true;
}

bool TagScanner::isName(QByteArrayView upperName) const
{
    return m_kind == Word && ByteText::equalsUpper(token(), upperName);
}
