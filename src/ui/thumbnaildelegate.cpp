#include "ui/thumbnaildelegate.h"

#include "search/views/picturepagemodel.h"
#include "ui/contrastingtext.h"
#include "ui/thumbnailshelf.h"

#include <QApplication>
#include <QPainter>

const QColor ThumbnailDelegate::kTopTextBackground = QColor::fromRgb(0xD0, 0xEF, 0xEF);

namespace {
// The names and sizes are shown in a smaller type, as captions are.
QFont captionFont(const QFont &base)
{
    QFont small = base;
    small.setPointSizeF(small.pointSizeF() * 0.85);
    return small;
}

QBrush transparencyChequer()
{
    static const QBrush chequer = [] {
        QPixmap tile(16, 16);
        tile.fill(QColor(0xCC, 0xCC, 0xCC));
        QPainter p(&tile);
        p.fillRect(0, 0, 8, 8, QColor(0x99, 0x99, 0x99));
        p.fillRect(8, 8, 8, 8, QColor(0x99, 0x99, 0x99));
        return QBrush(tile);
    }();
    return chequer;
}
} // namespace

ThumbnailDelegate::ThumbnailDelegate(ThumbnailShelf &shelf, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_shelf(shelf)
{ }

bool ThumbnailDelegate::hitsCheckImage(const QPoint &inCell) const
{
    const int dy = inCell.y() - checkImageTop();
    return m_checkImagesShown && inCell.x() > 0 && inCell.x() < 15 && dy > 0 && dy < 15;
}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int text = option.fontMetrics.height();
    // A cell is as wide as its thumbnail, or as the widest size line at the
    // caption font, so a larger font widens the cells instead of cutting
    // "1920x1200x24b" at both ends.
    const int sizeLine = QFontMetrics(captionFont(option.font)).horizontalAdvance(QStringLiteral("8888x8888x32b")) + 2;
    return {qMax(m_thumbSize.width(), sizeLine) + 2 * kBorder,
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
    // The name chip keeps its own colour in every theme; its text is the
    // one of black and white that reads on it.
    painter->fillRect(top, kTopTextBackground);
    painter->setPen(contrastingTextColour(kTopTextBackground));
    // A name too wide is cut in its middle, so its start and its type both stay (the
    // tooltip gives the whole).
    const QFont small = captionFont(option.font);
    painter->setFont(small);
    const QFontMetrics metrics(small);
    const QRect nameBox = top.adjusted(1, 0, -1, 0);
    const QString caption = index.data(PicturePageModel::CaptionRole).toString();
    painter->drawText(nameBox, Qt::AlignHCenter | Qt::AlignVCenter,
                      metrics.elidedText(caption, Qt::ElideMiddle, nameBox.width()));

    const QRect picture(inner.left(), top.bottom() + 1 + kUpperGap, inner.width(), m_thumbSize.height());
    const QString file = index.data(PicturePageModel::FilePathRole).toString();
    QString bottomText;
    if (const ThumbnailShelf::Entry *entry = m_shelf.find(file)) {
        bottomText = entry->bottomText;
        if (!entry->pixmap.isNull()) {
            const QPixmap scaled = entry->pixmap.size().boundedTo(picture.size()) == entry->pixmap.size()
                ? entry->pixmap
                : entry->pixmap.scaled(picture.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QRect place(QPoint(), scaled.size());
            place.moveCenter(picture.center());
            // A picture with see-through parts (a logo, a wallpaper PNG) is
            // drawn on a chequer, as picture programs show transparency:
            // on the cell's own colour a mostly clear one looked blank.
            if (scaled.hasAlphaChannel())
                painter->fillRect(place, transparencyChequer());
            painter->drawPixmap(place, scaled);
        }
    } else {
        // On screen and not there yet: it goes before those out of sight.
        m_shelf.want(file, true);
    }
    const QRect bottom(inner.left(), picture.bottom() + 1 + kBottomGap, inner.width(), text);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(bottom, Qt::AlignCenter, metrics.elidedText(bottomText, Qt::ElideRight, bottom.width()));

    if (m_checkImagesShown) {
        // The style draws the check box in the palette's colours.
        QStyleOptionViewItem check;
        check.palette = option.palette;
        check.rect = QRect(cell.left(), cell.top() + checkImageTop(), kCheckSize, kCheckSize);
        check.state = QStyle::State_Enabled
            | (index.data(PicturePageModel::CheckedRole).toBool() ? QStyle::State_On : QStyle::State_Off);
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, option.widget);
    }
    if (option.state & QStyle::State_Selected) {
        painter->setPen(QPen(option.palette.highlight(), kSelectionFrame));
        painter->setBrush(Qt::NoBrush);
        const int half = kSelectionFrame / 2;
        painter->drawRect(cell.adjusted(half + 1, half + 1, -half - 1, -half - 1));
    }
    painter->restore();
}
