#include "html/phrase.h"

#include "html/tagscanner.h"

int SplitPhrase(QByteArrayView substringText, QList<QByteArray> &words)
{
    words.clear();
    TagScanner scanner;
    scanner.setText(substringText);
    while (words.size() < kMaxPhraseWords && scanner.NextToken())
        if (scanner.kind() == TagScanner::Word)
            words.append(scanner.token().toByteArray());
    return int(words.size());
}

PhraseSpan LocatePhrase(TagScanner &s, QByteArrayView page, const QList<QByteArray> &words, int count,
                        PageTitleRef title)
{
    count = std::min<qsizetype>(count, words.size());
    if (count <= 0)
        return {};
    s.setText(page);
    int matched = 0;
    qsizetype start = 0;
    qsizetype end = -1;
    while (s.NextToken()) {
        if (s.isSingle('<')) {
            if (!s.NextToken())
                break;
            if (s.isName("TITLE"))
                ReadTitle(s, title);
            else if (!s.isSingle('>'))
                s.skipPast('>');
            continue;
        }
        if (s.kind() != TagScanner::Word)
            continue;
        if (s.token() == QByteArrayView(words[matched])) {
            if (matched == 0)
                start = s.tokenStart();
            if (++matched == count) {
                end = s.position();
                break;
            }
        } else {
            matched = 0;
        }
    }
    if (end < 0)
        return {};
    for (qsizetype i = start - 1; i >= 0; --i) {
        if (page[i] == '<' && i + 1 < page.size() && (page[i + 1] == 'a' || page[i + 1] == 'A')) {
            start = i;
            break;
        }
    }
    return {start, end};
}
