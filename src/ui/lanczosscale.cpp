#include "ui/lanczosscale.h"

#include <pixman.h>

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

} // namespace

QImage LanczosScaledRegion(const QImage &picture, double zoom, const QRect &region)
{
    if (picture.isNull() || zoom <= 0 || region.isEmpty())
        return {};
    // pixman's a8r8g8b8 is Qt's premultiplied ARGB32 on either byte order.
    // A picture already in that format is used as it is, not copied.
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage target(region.size(), QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);

    PixmanImage src(pixman_image_create_bits(PIXMAN_a8r8g8b8, source.width(), source.height(),
                                             // pixman only reads the source.
                                             const_cast<uint32_t *>(reinterpret_cast<const uint32_t *>(source.constBits())),
                                             int(source.bytesPerLine())));
    PixmanImage dst(pixman_image_create_bits(PIXMAN_a8r8g8b8, target.width(), target.height(),
                                             reinterpret_cast<uint32_t *>(target.bits()), int(target.bytesPerLine())));
    if (!src || !dst)
        return {};

    const pixman_fixed_t step = pixman_double_to_fixed(1.0 / zoom);
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, step, step);
    pixman_image_set_transform(src.get(), &transform);
    pixman_image_set_repeat(src.get(), PIXMAN_REPEAT_PAD);

    // Shrinking samples each target pixel with the Lanczos kernel spread over
    // the source pixels it covers; enlarging reconstructs between source
    // pixels with it.
    const bool shrinking = zoom < 1.0;
    const pixman_kernel_t reconstruct = shrinking ? PIXMAN_KERNEL_BOX : PIXMAN_KERNEL_LANCZOS3;
    const pixman_kernel_t sample = shrinking ? PIXMAN_KERNEL_LANCZOS3 : PIXMAN_KERNEL_BOX;
    int valueCount = 0;
    std::unique_ptr<pixman_fixed_t, FreeDeleter> values(pixman_filter_create_separable_convolution(
        &valueCount, step, step, reconstruct, reconstruct, sample, sample, 4, 4));
    if (!values)
        return {};
    pixman_image_set_filter(src.get(), PIXMAN_FILTER_SEPARABLE_CONVOLUTION, values.get(), valueCount);

    pixman_image_composite32(PIXMAN_OP_SRC, src.get(), nullptr, dst.get(), region.x(), region.y(), 0, 0, 0, 0,
                             region.width(), region.height());
    return target;
}
