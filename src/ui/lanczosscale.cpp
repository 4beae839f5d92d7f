#include "ui/lanczosscale.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

struct PixmanImageDeleter
{
    void operator()(pixman_image_t *image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, PixmanImageDeleter>;

struct FreeDeleter
{
    void operator()(pixman_fixed_t *values) const { free(values); }
};

// pixman's a8r8g8b8 is Qt's premultiplied ARGB32 on either byte order.
PixmanImage wrap(const QImage &image)
{
    // pixman writes only to the destinations, which are not shared.
    return PixmanImage(pixman_image_create_bits(
        PIXMAN_a8r8g8b8, image.width(), image.height(),
        const_cast<uint32_t *>(reinterpret_cast<const uint32_t *>(image.constBits())), int(image.bytesPerLine())));
}

// One pass along one axis: the Lanczos kernel on that axis, a single tap on
// the other (a box one pixel wide sampled at its centre). Shrinking spreads
// the kernel over the source pixels a target pixel covers; enlarging
// reconstructs between source pixels with it, each target pixel taking the
// area it covers.
bool filterPass(pixman_image_t *source, double zoom, bool horizontal)
{
    const pixman_fixed_t step = pixman_double_to_fixed(1.0 / zoom);
    const bool shrinking = zoom < 1.0;
    const pixman_kernel_t reconstruct = shrinking ? PIXMAN_KERNEL_BOX : PIXMAN_KERNEL_LANCZOS3;
    const pixman_kernel_t sample = shrinking ? PIXMAN_KERNEL_LANCZOS3 : PIXMAN_KERNEL_BOX;
    const pixman_fixed_t one = pixman_fixed_1;
    int valueCount = 0;
    std::unique_ptr<pixman_fixed_t, FreeDeleter> values(
        horizontal ? pixman_filter_create_separable_convolution(&valueCount, step, one, reconstruct, PIXMAN_KERNEL_BOX,
                                                                sample, PIXMAN_KERNEL_IMPULSE, 4, 0)
                   : pixman_filter_create_separable_convolution(&valueCount, one, step, PIXMAN_KERNEL_BOX, reconstruct,
                                                                PIXMAN_KERNEL_IMPULSE, sample, 0, 4));
    if (!values)
        return false;
    return pixman_image_set_filter(source, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, values.get(), valueCount);
}

} // namespace

QImage lanczosScaledRegion(const QImage &picture, double zoom, const QRect &region)
{
    if (picture.isNull() || zoom <= 0 || region.isEmpty())
        return {};
    // A picture already in this format is used as it is, not copied.
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    // The kernel is applied one axis at a time (it is separable): first
    // across, into the target's columns for the source rows the region
    // reaches, then down. That costs the taps of two lines, not of a square.
    const double support = zoom < 1.0 ? 3.0 / zoom + 2.0 : 4.0;
    const int firstRow = std::max(0, int(std::floor(region.top() / zoom - support)));
    const int endRow = std::min(source.height(), int(std::ceil((region.bottom() + 1) / zoom + support)));
    if (endRow <= firstRow)
        return {};

    QImage across(region.width(), endRow - firstRow, QImage::Format_ARGB32_Premultiplied);
    QImage target(region.size(), QImage::Format_ARGB32_Premultiplied);
    PixmanImage src = wrap(source);
    PixmanImage middle = wrap(across);
    PixmanImage dst = wrap(target);
    if (!src || !middle || !dst)
        return {};

    const pixman_fixed_t step = pixman_double_to_fixed(1.0 / zoom);
    pixman_transform_t scaleAcross;
    pixman_transform_init_scale(&scaleAcross, step, pixman_fixed_1);
    pixman_image_set_transform(src.get(), &scaleAcross);
    pixman_image_set_repeat(src.get(), PIXMAN_REPEAT_PAD);
    if (!filterPass(src.get(), zoom, true))
        return {};
    pixman_image_composite32(PIXMAN_OP_SRC, src.get(), nullptr, middle.get(), region.x(), firstRow, 0, 0, 0, 0,
                             across.width(), across.height());

    // Target row y lies at source row (y + region.y) / zoom, which is that
    // minus firstRow in the intermediate picture.
    pixman_transform_t scaleDown;
    pixman_transform_init_scale(&scaleDown, pixman_fixed_1, step);
    scaleDown.matrix[1][2] = -pixman_int_to_fixed(firstRow);
    pixman_image_set_transform(middle.get(), &scaleDown);
    pixman_image_set_repeat(middle.get(), PIXMAN_REPEAT_PAD);
    if (!filterPass(middle.get(), zoom, false))
        return {};
    pixman_image_composite32(PIXMAN_OP_SRC, middle.get(), nullptr, dst.get(), 0, region.y(), 0, 0, 0, 0, target.width(),
                             target.height());
    return target;
}
