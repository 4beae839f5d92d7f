#include "ui/thumbnaildelegate.h"

#include "search/picturepagemodel.h"
#include "ui/thumbnailshelf.h"

#include <QApplication>
#include <QPainter>

const QColor ThumbnailDelegate::kTopTextBackground = QColor::fromRgb(0xD0, 0xEF, 0xEF);

namespace {
QPixmap checkImage(bool ticked)
{
    QPixmap image(ThumbnailDelegate::kCheckSize, ThumbnailDelegate::kCheckSize);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(0, 0, ThumbnailDelegate::kCheckSize - 1, ThumbnailDelegate::kCheckSize - 1);
    if (ticked) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 120, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6.5, 12), QPointF(13, 4)}));
    }
    return image;
}
} // namespace

ThumbnailDelegate::ThumbnailDelegate(ThumbnailShelf &shelf, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_shelf(shelf)
    , m_unticked(checkImage(false))
    , m_ticked(checkImage(true))
{
}

bool ThumbnailDelegate::hitsCheckImage(const QPoint &inCell) const
{
    const int dy = inCell.y() - checkImageTop();
    return m_checkImagesShown && inCell.x() > 0 && inCell.x() < 15 && dy > 0 && dy < 15;
}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int text = option.fontMetrics.height();
    return {m_thumbSize.width() + 2 * kBorder,
            kBorder + text + 2 + kUpperGap + m_thumbSize.height() + kBottomGap + text + kBorder};
}

void ThumbnailDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect cell = option.rect;
    const int text = option.fontMetrics.height();
    painter->save();
    painter->fillRect(cell, option.palette.base());

    const QRect inner = cell.adjusted(kBorder, kBorder, -kBorder, -kBorder);
    const QRect top(inner.left(), inner.top(), inner.width(), text + 2);
    painter->fillRect(top, kTopTextBackground);
    painter->setPen(Qt::black);
    // The names are shown in a smaller type, as captions are; one still
    // too wide is cut at its end rather than at both.
    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.85);
    painter->setFont(small);
    const QString shortName = index.data(PicturePageModel::ShortNameRole).toString();
    const bool fits = QFontMetrics(small).horizontalAdvance(shortName) <= top.width();
    painter->drawText(top.adjusted(1, 0, -1, 0), (fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter, shortName);

    const QRect picture(inner.left(), top.bottom() + 1 + kUpperGap, inner.width(), m_thumbSize.height());
    const QString file = index.data(PicturePageModel::FilePathRole).toString();
    QString bottomText;
    if (const ThumbnailShelf::Entry *entry = m_shelf.find(file)) {
        bottomText = entry->bottomText;
        if (!entry->pixmap.isNull()) {
            const QPixmap scaled = entry->pixmap.size().boundedTo(picture.size()) == entry->pixmap.size()
                                       ? entry->pixmap
                                       : entry->pixmap.scaled(picture.size(), Qt::KeepAspectRatio,
                                                              Qt::SmoothTransformation);
            QRect place(QPoint(), scaled.size());
            place.moveCenter(picture.center());
            painter->drawPixmap(place, scaled);
        }
    } else {
        // On screen and not there yet: it goes before those out of sight.
        m_shelf.want(file, true);
    }
    const QRect bottom(inner.left(), picture.bottom() + 1 + kBottomGap, inner.width(), text);
    painter->drawText(bottom, Qt::AlignCenter, bottomText);

    if (m_checkImagesShown) {
        const bool ticked = index.data(PicturePageModel::CheckedRole).toBool();
        painter->drawPixmap(cell.left(), cell.top() + checkImageTop(), ticked ? m_ticked : m_unticked);
    }
    if (option.state & QStyle::State_Selected) {
        painter->setPen(QPen(option.palette.highlight(), kSelectionFrame));
        painter->setBrush(Qt::NoBrush);
        const int half = kSelectionFrame / 2;
        painter->drawRect(cell.adjusted(half + 1, half + 1, -half - 1, -half - 1));
    }
    painter->restore();
}
