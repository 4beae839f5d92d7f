#pragma once

#include <QByteArray>
#include <QByteArrayView>

class TagScanner;

// The one reader of a tag's attributes, for every tag the page scan reads.
// It follows the HTML tokenizer: a name runs up to a blank, '/', '>' or
// '='; blanks may stand around the '='; a value is double-quoted,
// single-quoted, or unquoted up to a blank or '>' (so "alt=src" is an
// attribute named alt whose value is "src", and "src=a/b.jpg/" keeps its
// slashes); a name without '=' has no value; a '/' between attributes is
// nothing (also the one of "/>"); names compare in any letter case. Which
// of two attributes of the same name counts is the tag reader's choice:
// they all keep the first, as browsers do.
//
// What the scanner keeps on purpose, where it reads otherwise than a
// browser or its old self:
// - A '<' where a name would begin ends the tag and is left for the page
//   scan, so a tag missing its '>' does not swallow the next tag (a
//   browser would read "<a" as a name). Inside a value or a name, '<' is
//   an ordinary byte, as for a browser ("src=a.jpg<a" is one value).
// - A quote that never closes runs to the same quote later in the page, or
//   to its end; what was read counts (a browser drops a tag the page's end
//   cuts off).
// - A value keeps its blanks; the address rules (webaddress.h) drop or
//   encode them. Character references in a value are decoded as browsers
//   decode them in attributes.
// - The page scan itself: blanks may stand between '<' and the tag name
//   ("< img"), comments are not special (a tag inside one is read), and
//   text between tags, also the inside of an attribute of a tag the scan
//   does not read, is searched for tags. SCRIPT content is skipped whole.
// Earlier versions had one reader per tag and lost addresses a browser
// finds: a value that spelt an attribute name ("alt=src", "title=href")
// was taken for that name, a name without value hid the next attribute
// ("<img hidden src=a.jpg>"), a later SRC replaced the first, two quoted
// HREFs were joined into one address, and a TITLE with attributes was no
// title.
class TagAttributes
{
public:
    // Reads from the scanner's position, right after a tag name.
    explicit TagAttributes(TagScanner &scanner)
        : s(scanner)
    { }

    // How the last next() that returned false found the tag's end.
    enum class End
    {
        NotYet,
        Closed,
        NewTag,
        TextEnded
    };

    // Reads the next attribute; false at the end of the tag, with the
    // scanner after its '>', at the '<' that begins the next tag, or at the
    // end of the text.
    bool next();
    End end() const { return m_end; }

    QByteArrayView name() const { return m_name; }
    // True when the name equals upperName with a..z upper-cased.
    bool nameIs(QByteArrayView upperName) const;
    // False for a bare name ("hidden"); "alt=" has an empty value.
    bool hasValue() const { return m_hasValue; }
    // The value as written, before character references are decoded.
    QByteArrayView rawValue() const { return m_value; }
    // Appends the value with its character references decoded.
    void appendValue(QByteArray &out) const;
    QByteArray value() const
    {
        QByteArray out;
        appendValue(out);
        return out;
    }

    // Reads the rest of the tag.
    void skipRest()
    {
        while (next()) { }
    }

private:
    TagScanner &s;
    End m_end = End::NotYet;
    QByteArrayView m_name;
    QByteArrayView m_value;
    bool m_hasValue = false;
};

// True when name equals upperName with a..z upper-cased.
bool nameMatchesUpper(QByteArrayView name, QByteArrayView upperName);
