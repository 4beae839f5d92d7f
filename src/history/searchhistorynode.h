#pragma once

#include <QString>

// One entry of the "My Search" tree: one of its two roots, or a search.
// A search node's text is the search name and the base name of its store
// file; its image index is the search-history icon (12 + 3 x mode + state).
class SearchHistoryNode
{
public:
    enum class Kind
    {
        MySearchRoot,
        DeletedRoot,
        Search
    };

    SearchHistoryNode(Kind kind, const QString &text, int imageIndex)
        : m_kind(kind)
        , m_text(text)
        , m_imageIndex(imageIndex)
    { }

    Kind kind() const { return m_kind; }
    bool isRoot() const { return m_kind != Kind::Search; }
    const QString &text() const { return m_text; }
    int imageIndex() const { return m_imageIndex; }

private:
    friend class SearchHistory; // the only place that changes nodes
    Kind m_kind;
    QString m_text;
    int m_imageIndex;
};
