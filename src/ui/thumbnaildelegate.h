#pragma once

#include <QColor>
#include <QSize>
#include <QStyledItemDelegate>

class ThumbnailShelf;

// Paints one cell of the thumbnail grid: the short name on its pale chip at
// the top, the thumbnail, the size text at the bottom, the check image when
// check boxes are shown, and a frame round the selected cell. Everything but
// the chip takes its colours from the view's palette. Cells have the thumbnail size plus the borders and texts.
class ThumbnailDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kBorder = 5;
    static constexpr int kUpperGap = 4;
    static constexpr int kBottomGap = 4;
    static constexpr int kSelectionFrame = 3;
    static constexpr int kCheckSize = 16;
    static const QColor kTopTextBackground;

    ThumbnailDelegate(ThumbnailShelf &shelf, QObject *parent = nullptr);

    void setThumbnailSize(const QSize &size) { m_thumbSize = size; }
    QSize thumbnailSize() const { return m_thumbSize; }
    void setCheckImagesShown(bool shown) { m_checkImagesShown = shown; }
    // The check image's top, below the cell's top.
    int checkImageTop() const { return m_thumbSize.height() - kBottomGap; }
    // A press at this point of a cell (relative to its top left) hits the
    // check image.
    bool hitsCheckImage(const QPoint &inCell) const;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ThumbnailShelf &m_shelf;
    QSize m_thumbSize{100, 100};
    bool m_checkImagesShown = false;
};
