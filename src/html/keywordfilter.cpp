#include "html/keywordfilter.h"

#include "html/bytetext.h"
#include "html/tagscanner.h"

void splitKeywords(QByteArrayView text, QList<QByteArray> &list)
{
    list.clear();
    TagScanner scanner;
    scanner.setText(text);
    while (scanner.nextToken())
        if (scanner.kind() == TagScanner::Word)
            list.append(ByteText::toUpper(scanner.token()));
}

bool passesLinkTextTest(QByteArrayView linkText, int level, const KeywordLimits &limits)
{
    if (!limits.filterByText || level != 1 || linkText.isEmpty())
        return true;
    const QByteArray text = ByteText::toUpper(linkText);
    // Only exclusion words given: the user wants to drop some links, not
    // to keep none.
    bool included = limits.includelist.isEmpty();
    for (const QByteArray &word : limits.includelist) {
        if (text.contains(word)) {
            included = true;
            break;
        }
    }
    if (!included)
        return false;
    for (const QByteArray &word : limits.excludelist)
        if (text.contains(word))
            return false;
    return true;
}
