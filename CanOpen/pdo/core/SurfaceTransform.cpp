/*
 * Maps logical coordinates onto the device area with per-axis scales and origins, and gives the
 * size the back buffer needs and where it is presented. Each rectangle setter except
 * SetStretchRect reruns UpdateTransform, so origins and scales follow the latest rectangles and
 * the conversions only read them. Arithmetic clamps to the int range instead of wrapping.
 */
#include "SurfaceTransform.h"

#include <cmath>
#include <limits>

namespace {
// Float to int by truncating toward zero; NaN gives 0, and values beyond the int range give its
// nearest end.
int Saturate(double value)
{
    if (std::isnan(value)) return 0;
    const double t = std::trunc(value);
    if (t >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (t <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

// Adds in 64 bits and clamps, so adding an origin to a saturated coordinate cannot wrap.
int Add(int a, int b)
{
    const long long sum = static_cast<long long>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}
}  // namespace

void SurfaceTransform::UpdateTransform()
{
    deviceOrigin = deviceRect.TopLeft();
    // Double-buffered, the origin moves so that the source's top-left, or the device's without a
    // source, lands on buffer pixel (0, 0); e.g. a device rectangle at (100, 50) with no source
    // gives origin (0, 0).
    if (doubleBuffered) {
        // The part to be presented starts at (0, 0) of the buffer.
        const TPoint shift = sourceRectSet ? sourceRect.TopLeft() : deviceRect.TopLeft();
        deviceOrigin.x -= shift.x;
        deviceOrigin.y -= shift.y;
    } else if (sourceRectSet) {
        // Without a buffer, a set source rectangle replaces the device top-left as the origin.
        deviceOrigin = sourceRect.TopLeft();
    }
    logicalOrigin = logicalRect.TopLeft();
    // A zero-width or zero-height logical rectangle gives scale 0, which puts every point on the
    // origin in LPtoDP.
    scaleX = logicalRect.Width() != 0
                 ? static_cast<float>(deviceRect.Width()) / static_cast<float>(logicalRect.Width())
                 : 0.0f;
    scaleY = logicalRect.Height() != 0
                 ? static_cast<float>(deviceRect.Height()) / static_cast<float>(logicalRect.Height())
                 : 0.0f;
    // Keeping the aspect uses the smaller scale on both axes: a 200x100 device over a 400x400
    // logical area gives 0.5 and 0.25, then 0.25 for both.
    if (keepAspect) {
        if (scaleY < scaleX)
            scaleX = scaleY;
        else
            scaleY = scaleX;
    }
}

void SurfaceTransform::LPtoDP(TPoint* points, int count) const
{
    for (int i = 0; i < count; ++i) {
        // The subtraction is done in 64 bits so that extreme coordinates do not overflow before
        // scaling.
        const float dx = static_cast<float>(static_cast<long long>(points[i].x) - logicalOrigin.x) * scaleX;
        const float dy = static_cast<float>(static_cast<long long>(points[i].y) - logicalOrigin.y) * scaleY;
        points[i].x = Add(Saturate(dx), deviceOrigin.x);
        points[i].y = Add(Saturate(dy), deviceOrigin.y);
    }
}

void SurfaceTransform::DPtoLP(TPoint* points, int count) const
{
    if (scaleX == 0.0f || scaleY == 0.0f) return;
    for (int i = 0; i < count; ++i) {
        const float dx = static_cast<float>(static_cast<long long>(points[i].x) - deviceOrigin.x) / scaleX;
        const float dy = static_cast<float>(static_cast<long long>(points[i].y) - deviceOrigin.y) / scaleY;
        points[i].x = Add(Saturate(dx), logicalOrigin.x);
        points[i].y = Add(Saturate(dy), logicalOrigin.y);
    }
}

TSize SurfaceTransform::WantedBufferSize() const
{
    const TRect& r = sourceRectSet ? sourceRect : deviceRect;
    return {r.Width(), r.Height()};
}

bool SurfaceTransform::IsBufferSizeAllowed(TSize size)
{
    // The product is taken in 64 bits so that large sides cannot overflow past the limit; zero or
    // negative sides fail.
    return size.cx > 0 && size.cy > 0 && static_cast<long long>(size.cx) * size.cy <= kMaxBufferPixels;
}

TRect SurfaceTransform::PresentSource() const
{
    // The buffer's pixel (0, 0) is already the source's top-left corner.
    const TRect& r = sourceRectSet ? sourceRect : deviceRect;
    return {0, 0, r.Width(), r.Height()};
}

TRect SurfaceTransform::PresentTarget() const
{
    // A set stretch rectangle overrides the destination; otherwise the destination is the area the
    // buffer stands for.
    if (stretchRectSet) return stretchRect;
    return sourceRectSet ? sourceRect : deviceRect;
}
