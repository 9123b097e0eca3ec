#pragma once
// The navigator's arithmetic: the overview's size and scale from the matrix
// view's client size, the visible part framed in red, and the drag that
// scrolls the matrix. The transparency setting and its limits.
#include "TableSurface.h"

struct NavigatorGeometry {
    float scale = 1.0f;
    TSize overview;
    TRect viewArea;  // table coordinates of the visible data area
    TRect frame;     // the same in overview coordinates

    // client: the matrix view's client size; frameSize: the navigator's
    // outer size less the overview area's. A view too small for an overview
    // and an empty table keep the previous scale and size.
    void Refresh(TSize client, TSize frameSize, const TRect& table, const TRect& data, TPoint scroll);
    // Whether a press at p (overview coordinates) starts a drag.
    bool PressStartsDrag(TPoint p) const;
    // The scroll a drag of delta overview pixels asks of the matrix.
    TPoint ScrollForDrag(TPoint delta) const;
};

// The navigator's transparency: 50 (most transparent) to 255 (opaque).
int ClampTransparency(int value);
// A stored setting as the navigator uses it: its low 8 bits, clamped.
int TransparencyFromSetting(int stored);
