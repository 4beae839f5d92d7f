/*
 * Scans a page for tag openings with memchr and checks each '<' against the names A, SCRIPT and
 * NOSCRIPT in any letter case. It returns at the first A tag, so a page with an early link is not
 * read to its end.
 */
#include "html/scriptbuiltpage.h"

#include "html/bytetext.h"

#include <cstring>

namespace {
// At page[i] == '<': whether the tag name there is name (upper case).
bool tagNamed(QByteArrayView page, qsizetype i, QByteArrayView upperName)
{
    const qsizetype start = i + 1;
    const qsizetype end = start + upperName.size();
    if (end > page.size() || !ByteText::equalsUpper(page.sliced(start, upperName.size()), upperName))
        return false;
    // "<scripts>" or "<script-x>" is another element.
    if (end == page.size())
        return true;
    const char next = page[end];
    // The byte after the name must end it: "<a>" and "<A href" count, but "<abbr>" and "<article"
    // do not.
    return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '\f';
}
} // namespace

bool looksBuiltByScripts(QByteArrayView page)
{
    const char *data = page.data();
    bool scripted = false;
    qsizetype i = 0;
    while (i < page.size()) {
        const void *hit = std::memchr(data + i, '<', size_t(page.size() - i));
        if (!hit)
            break;
        i = static_cast<const char *>(hit) - data;
        if (tagNamed(page, i, "A"))
            return false;
        if (tagNamed(page, i, "SCRIPT") || tagNamed(page, i, "NOSCRIPT"))
            scripted = true;
        ++i;
    }
    return scripted;
}
