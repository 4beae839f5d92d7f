/*
 * Gives TagScanner its out-of-line steps: starting over on a new text, reading one token where
 * each blank is a token of its own, and jumping past a byte with memchr instead of token by token.
 */
#include "html/tagscanner.h"

#include <cstring>

void TagScanner::setText(QByteArrayView text)
{
    // A null view becomes the empty literal, so data() never returns null.
    m_text = text.data() ? text.data() : "";
    m_length = text.size();
    m_position = 0;
    m_kind = NoToken;
    m_tokenStart = 0;
    m_tokenLength = 0;
}

bool TagScanner::nextRawToken()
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
