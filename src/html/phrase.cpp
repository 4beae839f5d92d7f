/*
 * Turns the substring text into word tokens and finds those words, in order, in a page's text
 * outside tags, reading any TITLE tag met on the way. splitPhrase fills the list that locatePhrase
 * later takes with a count. Both tokenize with TagScanner, so a phrase word matches only a token
 * the scanner splits the same way.
 */
#include "html/phrase.h"

#include "html/tagscanner.h"

int splitPhrase(QByteArrayView substringText, QList<QByteArray> &words)
{
    words.clear();
    TagScanner scanner;
    scanner.setText(substringText);
    while (words.size() < kMaxPhraseWords && scanner.nextToken())
        if (scanner.kind() == TagScanner::Word)
            words.append(scanner.token().toByteArray());
    return int(words.size());
}

PhraseSpan locatePhrase(TagScanner &s, QByteArrayView page, const QList<QByteArray> &words, int count,
                        const PageTitleRef &title)
{
    count = std::min<qsizetype>(count, words.size());
    if (count <= 0)
        return {};
    s.setText(page);
    int matched = 0;
    qsizetype start = 0;
    qsizetype end = -1;
    while (s.nextToken()) {
        if (s.isSingle('<')) {
            if (!s.nextToken())
                break;
            if (s.isName("TITLE"))
                readTitle(s, title);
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
            // A mismatch restarts at the first word without retrying the current token as a first
            // word: for words "a b", the text "a a b" is not found.
            matched = 0;
        }
    }
    if (end < 0)
        return {};
    // Steps back byte by byte from the first word: a first word at 120 with "<a href" at 80 gives
    // a span from 80, while with no such tag before it the start stays at 120.
    for (qsizetype i = start - 1; i >= 0; --i) {
        if (page[i] == '<' && i + 1 < page.size() && (page[i + 1] == 'a' || page[i + 1] == 'A')) {
            start = i;
            break;
        }
    }
    return {start, end};
}
