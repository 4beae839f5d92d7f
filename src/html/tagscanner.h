#pragma once

#include <QByteArrayView>

// The scanner state: a byte string read token by token, front to back.
// Tokens are views into the text, so reading allocates nothing. Only
// letters, digits and the four blanks (tab, LF, CR, space) are special;
// every other byte, also every byte above 127, is a token of its own.
//
// One instance is shared by the page scan and the phrase location of one
// search; they never interleave (a scan runs to its end inside one event).
// Byte classes of the tokenizer: 1 letter or digit (ASCII only), 2 blank,
// 0 anything else.
struct TokenByteClasses
{
    unsigned char value[256] = {};
    constexpr TokenByteClasses()
    {
        for (int i = '0'; i <= '9'; ++i)
            value[i] = 1;
        for (int i = 'A'; i <= 'Z'; ++i)
            value[i] = value[i + 32] = 1;
        value[int(' ')] = value[int('\t')] = value[int('\n')] = value[int('\r')] = 2;
    }
};
inline constexpr TokenByteClasses kTokenByteClasses;

class TagScanner
{
public:
    enum TokenKind
    {
        NoToken,
        Word,
        Blank,
        Single
    };

    // Starts reading a text; the text must outlive the reading.
    void setText(QByteArrayView text);

    // Skips blanks, then reads one word (a maximal run of ASCII letters and
    // digits) or one single byte. False when the text has ended: nothing is
    // read and the last token stays as it was.
    bool nextToken()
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
    // Like nextToken, but a blank is returned as a Blank token (the token
    // text stays as it was).
    bool nextRawToken();
    // Moves back by the length of a token so it is read again.
    void pushBack(QByteArrayView token) { m_position -= token.size(); }

    // Moves to just after the next occurrence of c; false (and at the end)
    // when there is none. Equivalent to reading tokens until the single c,
    // because c is never part of a word.
    bool skipPast(char c);

    bool atEnd() const { return m_position >= m_length; }
    qsizetype position() const { return m_position; }
    void setPosition(qsizetype position) { m_position = position; }
    qsizetype length() const { return m_length; }
    const char *data() const { return m_text; }

    TokenKind kind() const { return m_kind; }
    QByteArrayView token() const { return QByteArrayView(m_text + m_tokenStart, m_tokenLength); }
    qsizetype tokenStart() const { return m_tokenStart; }
    bool isSingle(char c) const { return m_kind == Single && m_text[m_tokenStart] == c; }
    // True when the token is a word equal to upperName with a..z upper-cased.
    bool isName(QByteArrayView upperName) const
    {
        if (m_kind != Word || m_tokenLength != upperName.size())
            return false;
        for (qsizetype i = 0; i < m_tokenLength; ++i) {
            const char c = m_text[m_tokenStart + i];
            if (((c >= 'a' && c <= 'z') ? char(c - 32) : c) != upperName[i])
                return false;
        }
        return true;
    }

    static bool isBlank(unsigned char c) { return kTokenByteClasses.value[c] == 2; }
    static bool isWordByte(unsigned char c) { return kTokenByteClasses.value[c] == 1; }

private:
    void readFrom(qsizetype start)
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

    const char *m_text = "";
    qsizetype m_length = 0;
    qsizetype m_position = 0;
    TokenKind m_kind = NoToken;
    qsizetype m_tokenStart = 0;
    qsizetype m_tokenLength = 0;
};
