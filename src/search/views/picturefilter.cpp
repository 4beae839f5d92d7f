/*
 * Matches picture records against a trimmed text in any letter case, and walks the whole open
 * search in slices of kSlice to collect those that pass.
 */
#include "search/views/picturefilter.h"

#include "search/views/opensearchview.h"

namespace {
constexpr int kSlice = 2000;
} // namespace

PictureFilter::PictureFilter(const QString &text)
    : m_text(text.trimmed())
{ }

bool PictureFilter::matches(const PictureRecord &record) const
{
    if (!active())
        return true;
    return record.pictureName.contains(m_text, Qt::CaseInsensitive)
        || QString::fromUtf8(record.webDirectory + record.originalName).contains(m_text, Qt::CaseInsensitive);
}

QList<PictureRecord> matchingPictures(const OpenSearchView &view, const PictureFilter &filter)
{
    QList<PictureRecord> matching;
    // A slice shorter than kSlice is the last: 4,500 pictures are read as 2000, 2000 and 500. A
    // failed read gives an empty slice, ending the walk with what was found.
    for (qint64 first = 0;; first += kSlice) {
        const QList<PictureRecord> slice = view.picturePage(first, kSlice);
        for (const PictureRecord &record : slice)
            if (filter.matches(record))
                matching.append(record);
        if (slice.size() < kSlice)
            return matching;
    }
}
