// The mapping of the drawing surface: scales, truncation toward zero, the
// back buffer's part of the device area and where a presentation goes.
#include <gtest/gtest.h>

#include "SurfaceTransform.h"

TEST(SurfaceTransform, ScalesAndTruncation)
{
    SurfaceTransform t;
    t.keepAspect = false;
    t.SetLogicalRect({0, 0, 1000, 500});
    t.SetDeviceRect({0, 0, 200, 200});
    // Without keepAspect each axis scales on its own: 200/1000 gives 0.2 and 200/500 gives 0.4.
    EXPECT_FLOAT_EQ(t.scaleX, 0.2f);
    EXPECT_FLOAT_EQ(t.scaleY, 0.4f);
    t.keepAspect = true;
    // keepAspect takes effect only once UpdateTransform runs, and then both axes use the smaller
    // scale, 0.2.
    t.UpdateTransform();
    EXPECT_FLOAT_EQ(t.scaleX, 0.2f);
    EXPECT_FLOAT_EQ(t.scaleY, 0.2f);
    TPoint p[3] = {{999, 499}, {-4, -4}, {-6, -6}};
    // Results truncate toward zero: 999*0.2=199.8 gives 199, 499*0.2=99.8 gives 99, -4*0.2=-0.8
    // gives 0 and -6*0.2=-1.2 gives -1.
    t.LPtoDP(p, 3);
    EXPECT_EQ(p[0], (TPoint{199, 99}));
    EXPECT_EQ(p[1], (TPoint{0, 0}));
    EXPECT_EQ(p[2], (TPoint{-1, -1}));
}

TEST(SurfaceTransform, ZeroLogicalSizeLeavesPointsAlone)
{
    SurfaceTransform t;
    t.SetLogicalRect({0, 0, 0, 100});
    t.SetDeviceRect({0, 0, 200, 200});
    // A zero logical width zeroes both scales even though the height is 100, and DPtoLP then
    // leaves points unchanged.
    EXPECT_EQ(t.scaleX, 0.0f);
    EXPECT_EQ(t.scaleY, 0.0f);
    TPoint p{17, 23};
    t.DPtoLP(&p, 1);
    EXPECT_EQ(p, (TPoint{17, 23}));
}

TEST(SurfaceTransform, DoubleBufferHoldsTheSourcePart)
{
    SurfaceTransform t;
    t.SetDoubleBuffered(true);
    t.SetLogicalRect({0, 0, 2000, 1500});
    t.SetDeviceRect({0, 0, 2000, 1500});
    t.SetSourceRect({300, 200, 700, 500});
    // The back buffer holds only the source rectangle, 400 by 300, not the whole device area.
    EXPECT_EQ(t.WantedBufferSize(), (TSize{400, 300}));
    // The origin is the negated top-left of the source, so logical (300, 200) lands on buffer
    // pixel (0, 0).
    EXPECT_EQ(t.deviceOrigin, (TPoint{-300, -200}));
    EXPECT_EQ(t.PresentSource(), (TRect{0, 0, 400, 300}));
    // Presenting copies the whole buffer back to the source rectangle's place on the device.
    EXPECT_EQ(t.PresentTarget(), (TRect{300, 200, 700, 500}));
    TPoint p{300, 200};
    t.LPtoDP(&p, 1);
    EXPECT_EQ(p, (TPoint{0, 0}));
    t.DPtoLP(&p, 1);
    EXPECT_EQ(p, (TPoint{300, 200}));
}

TEST(SurfaceTransform, HugeCoordinatesSaturateAndHugeBuffersAreRefused)
{
    SurfaceTransform t;
    t.keepAspect = false;
    t.SetLogicalRect({0, 0, 1, 1});
    t.SetDeviceRect({0, 0, 1000000, 1000000});
    // At a scale of 1000000 these values fall far outside int, so they saturate at INT_MAX and
    // INT_MIN.
    TPoint p{2000000000, -2000000000};
    t.LPtoDP(&p, 1);
    EXPECT_EQ(p.x, 2147483647);
    EXPECT_EQ(p.y, -2147483647 - 1);
    EXPECT_FALSE(SurfaceTransform::IsBufferSizeAllowed({100000, 100000}));
    EXPECT_TRUE(SurfaceTransform::IsBufferSizeAllowed({1920, 1080}));
    EXPECT_FALSE(SurfaceTransform::IsBufferSizeAllowed({0, 1080}));
}
