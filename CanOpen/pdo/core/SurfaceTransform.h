#pragma once
// The window-free half of the drawing surface: the mapping of a logical
// rectangle onto a device rectangle, the part of the device area a back
// buffer holds, and where a presentation copies it to.
#include "TableSurface.h"

class SurfaceTransform {
public:
    // Largest back buffer the surface makes, in pixels; a larger request
    // leaves the surface without a buffer instead of exhausting memory.
    static constexpr long long kMaxBufferPixels = 64LL * 1024 * 1024;

    void SetLogicalRect(const TRect& r) { logicalRect = r; UpdateTransform(); }
    void SetDeviceRect(const TRect& r) { deviceRect = r; UpdateTransform(); }
    void SetSourceRect(const TRect& r) { sourceRect = r; sourceRectSet = true; UpdateTransform(); }
    void SetStretchRect(const TRect& r) { stretchRect = r; stretchRectSet = true; }
    void SetDoubleBuffered(bool on) { doubleBuffered = on; UpdateTransform(); }

    // Origins and scales from the rectangles.
    void UpdateTransform();
    // Logical to device and back, in single precision, truncated toward zero
    // and saturated at the int range. DPtoLP does nothing while a scale is 0.
    void LPtoDP(TPoint* points, int count) const;
    void DPtoLP(TPoint* points, int count) const;

    // The size the back buffer should have: that of the source rectangle when
    // one is set, else of the device rectangle.
    TSize WantedBufferSize() const;
    static bool IsBufferSizeAllowed(TSize size);
    // Where Present copies the buffer: its source area in the buffer and the
    // destination in the target.
    TRect PresentSource() const;
    TRect PresentTarget() const;

    float scaleX = 0.0f;
    float scaleY = 0.0f;
    TPoint deviceOrigin;
    TPoint logicalOrigin;
    bool keepAspect = true;
    TRect logicalRect;
    TRect deviceRect;
    TRect sourceRect;
    TRect stretchRect;
    bool sourceRectSet = false;
    bool stretchRectSet = false;
    bool doubleBuffered = false;
};
