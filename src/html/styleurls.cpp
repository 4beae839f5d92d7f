#include "html/styleurls.h"

#include "html/tagscanner.h"

namespace {
bool isBlank(char c)
{
    return TagScanner::isBlank(static_cast<unsigned char>(c)) || c == '\f';
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

bool isNameByte(char c)
{
    return TagScanner::isWordByte(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// True when text holds name (lower case) at i, in any case.
bool holdsAt(QByteArrayView text, qsizetype i, QByteArrayView name)
{
    if (i + name.size() > text.size())
        return false;
    for (qsizetype k = 0; k < name.size(); ++k) {
        if (lower(text[i + k]) != name[k])
            return false;
    }
    return true;
}

// True when text holds the function name (lower case, with its '(') at i,
// not as the end of a longer name: a "myurl(" is no url function. A
// vendor prefix ("-webkit-image-set(") is read as the name it prefixes.
bool functionAt(QByteArrayView text, qsizetype i, QByteArrayView name)
{
    if (!holdsAt(text, i, name))
        return false;
    if (i == 0)
        return true;
    if (text[i - 1] == '-') {
        qsizetype start = i - 1;
        while (start > 0 && isNameByte(text[start - 1]))
            --start;
        return text[start] == '-' && (start == 0 || !isNameByte(text[start - 1]));
    }
    return !isNameByte(text[i - 1]);
}

class Reader
{
public:
    explicit Reader(QByteArrayView css)
        : t(css)
    { }

    StyleReferences run()
    {
        while (i < t.size()) {
            const char c = t[i];
            if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
                skipComment();
            } else if (c == '"' || c == '\'') {
                readString();
            } else if (c == '@' && holdsAt(t, i + 1, "import") && (i + 7 >= t.size() || !isNameByte(t[i + 7]))) {
                i += 7;
                readImport();
            } else if (functionAt(t, i, "url(")) {
                i += 4;
                add(out.urls, readUrlArgument());
            } else if (functionAt(t, i, "image-set(")) {
                i += 10;
                readImageSet();
            } else {
                ++i;
            }
        }
        return std::move(out);
    }

private:
    void skipComment()
    {
        const qsizetype end = t.indexOf(QByteArrayView("*/"), i + 2);
        i = end < 0 ? t.size() : end + 2;
    }

    void skipBlanks()
    {
        while (i < t.size() && isBlank(t[i]))
            ++i;
    }

    // At a quote: its text, up to the same quote; a backslash keeps the
    // byte after it.
    QByteArray readString()
    {
        const char quote = t[i++];
        QByteArray text;
        while (i < t.size() && t[i] != quote) {
            if (t[i] == '\\' && i + 1 < t.size())
                ++i;
            text += t[i++];
        }
        ++i;
        return text;
    }

    // After "url(": the address, quoted or not, and past its ')'.
    QByteArray readUrlArgument()
    {
        skipBlanks();
        QByteArray address;
        if (i < t.size() && (t[i] == '"' || t[i] == '\'')) {
            address = readString();
        } else {
            const qsizetype start = i;
            while (i < t.size() && t[i] != ')')
                ++i;
            qsizetype end = i;
            while (end > start && isBlank(t[end - 1]))
                --end;
            address = t.sliced(start, end - start).toByteArray();
        }
        while (i < t.size() && t[i] != ')')
            ++i;
        ++i;
        return address;
    }

    void readImport()
    {
        skipBlanks();
        if (i >= t.size())
            return;
        if (t[i] == '"' || t[i] == '\'')
            add(out.imports, readString());
        else if (functionAt(t, i, "url(")) {
            i += 4;
            add(out.imports, readUrlArgument());
        }
    }

    // After "image-set(": its strings and url()s up to its ')'; a string
    // inside another function (type("image/avif")) names no picture.
    void readImageSet()
    {
        int depth = 0;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
                skipComment();
            } else if (c == '"' || c == '\'') {
                const QByteArray text = readString();
                if (depth == 0)
                    add(out.urls, text);
            } else if (functionAt(t, i, "url(")) {
                i += 4;
                add(out.urls, readUrlArgument());
            } else if (c == '(') {
                ++depth;
                ++i;
            } else if (c == ')') {
                ++i;
                if (depth-- == 0)
                    return;
            } else {
                ++i;
            }
        }
    }

    static void add(QList<QByteArray> &list, const QByteArray &address)
    {
        if (!address.isEmpty())
            list.append(address);
    }

    QByteArrayView t;
    qsizetype i = 0;
    StyleReferences out;
};
} // namespace

StyleReferences readStyleReferences(QByteArrayView css)
{
    return Reader(css).run();
}

QList<QByteArray> styleUrls(QByteArrayView style)
{
    return readStyleReferences(style).urls;
}
