#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include "html/pagescanner.h"

class TagScanner;

// The phrase of the substrings: the words that pin the start page down to
// the one link that holds them.
inline constexpr int kMaxPhraseWords = 1000;

// Fills words with the word tokens of the substring text, case kept, and
// returns their number. A longer text keeps its first kMaxPhraseWords words.
int splitPhrase(QByteArrayView substringText, QList<QByteArray> &words);

// Where the phrase stands in a page: start is 0-based, end is just after
// the last phrase word. Not found is (0, 0).
struct PhraseSpan
{
    qsizetype start = 0;
    qsizetype end = 0;
    bool found() const { return end > start; }
};

// Finds the first count phrase words, in order and case-sensitively, in the
// page's text outside tags (punctuation and tags do not break the match).
// The start moves back to the nearest "<a" or "<A" before the first word.
// A TITLE tag met on the way is read as by the page scan.
PhraseSpan locatePhrase(TagScanner &scanner, QByteArrayView page, const QList<QByteArray> &words, int count,
                        const PageTitleRef &title);
