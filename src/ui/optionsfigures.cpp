#include "ui/optionsfigures.h"

namespace {
constexpr qint64 kMegabyte = 1048576;
constexpr qint64 kTenth = 104858;

// (position - 40) / 130 * span + base, rounded with halves to the even
// neighbour as the preview has always been drawn. Whole numbers throughout,
// so a half is always seen as one.
int scaled(int position, int span, int base)
{
    const qint64 numerator = qint64(position - 40) * span;
    qint64 quotient = numerator / 130;
    qint64 remainder = numerator % 130;
    if (remainder < 0) {
        --quotient;
        remainder += 130;
    }
    qint64 value = quotient + base;
    if (2 * remainder > 130 || (2 * remainder == 130 && value % 2 != 0))
        ++value;
    return int(value);
}
} // namespace

QString freeSpaceText(qint64 freeBytes)
{
    const qint64 bytes = freeBytes < 0 ? 0 : freeBytes;
    return QStringLiteral("%1.%2 MB").arg(bytes / kMegabyte).arg((bytes % kMegabyte) / kTenth);
}

QSize previewSizeOnCreation(int thumbnailWidth, int thumbnailHeight)
{
    return {scaled(thumbnailWidth, 144, 81), scaled(thumbnailHeight, 80, 73)};
}

int previewWidthAfterMove(int sliderPosition)
{
    return scaled(sliderPosition, 110, 81);
}

int previewHeightAfterMove(int sliderPosition)
{
    return scaled(sliderPosition, 75, 73);
}

int centredOffset(int frameLength, int length)
{
    return (frameLength - length) / 2;
}

QString storedSubdirectory(const QString &typed)
{
    static const QString kForbidden = QStringLiteral("\"*/:<>?\\|");
    const QString trimmed = typed.trimmed();
    // "." and ".." name no folder of their own: the pictures would land in
    // the pictures root or above it.
    if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
        return QString();
    for (const QChar c : trimmed) {
        if (kForbidden.contains(c))
            return QString();
    }
    return typed;
}
