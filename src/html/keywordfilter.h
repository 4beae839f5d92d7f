#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The keyword limitation of a search ("Enable Text Limitation"): link texts
// on the start page must hold an include word and no exclude word.
struct KeywordLimits
{
    bool filterByText = false;
    QList<QByteArray> includelist; // upper-cased words
    QList<QByteArray> excludelist;
};

// Empties list and adds every word token of text, upper-cased (a..z only).
// Blanks, punctuation and bytes above 127 separate words.
void splitKeywords(QByteArrayView text, QList<QByteArray> &list);

// The link-text test. It applies only with the limitation on, on the start
// page (level 1) and to a non-empty link text; then an include word must
// occur in the upper-cased text as a substring (when any include word is
// given) and no exclude word may.
bool passesLinkTextTest(QByteArrayView linkText, int level, const KeywordLimits &limits);
