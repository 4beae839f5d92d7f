#pragma once

#include "pictures/picturerecord.h"

#include <QList>
#include <QString>

class OpenSearchView;

// The text the gallery's filter box narrows the open search to: a picture
// passes when its file name or its web address holds the text, in any
// letter case. An empty text (or spaces only) lets every picture pass.
class PictureFilter
{
public:
    PictureFilter() = default;
    explicit PictureFilter(const QString &text);

    QString text() const { return m_text; }
    bool active() const { return !m_text.isEmpty(); }
    bool matches(const PictureRecord &record) const;

private:
    QString m_text;
};

// The pictures of the whole search that pass, in the search's current
// order. Read through the view in slices: the store has no text search of
// its own, and a slice at a time keeps a large search's reading short.
QList<PictureRecord> matchingPictures(const OpenSearchView &view, const PictureFilter &filter);
