// The navigator's overview size, frame, drag and transparency.
#include <gtest/gtest.h>

#include "NavigatorGeometry.h"

TEST(NavigatorGeometry, OverviewSizeAndScale)
{
    NavigatorGeometry g;
    const TRect table{0, 0, 1600, 800};
    g.Refresh({816, 600}, {8, 27}, table, {100, 50, 1600, 800}, {0, 0});
    EXPECT_FLOAT_EQ(g.scale, 0.25f);
    EXPECT_EQ(g.overview, (TSize{400, 200}));
    EXPECT_EQ(g.viewArea, (TRect{100, 50, 816, 600}));
    EXPECT_EQ(g.frame, (TRect{25, 12, 204, 150}));

    // A single-precision scale just below 0.196, products kept exact.
    NavigatorGeometry h;
    h.Refresh({800, 600}, {8, 27}, {0, 0, 2000, 1000}, {0, 0, 2000, 1000}, {0, 0});
    EXPECT_EQ(h.overview, (TSize{391, 195}));

    // Too small a view, or an empty table, keeps scale and size.
    g.Refresh({10, 10}, {8, 27}, table, table, {0, 0});
    EXPECT_FLOAT_EQ(g.scale, 0.25f);
    EXPECT_EQ(g.overview, (TSize{400, 200}));
    g.Refresh({816, 600}, {8, 27}, TRect{}, TRect{}, {0, 0});
    EXPECT_FLOAT_EQ(g.scale, 0.25f);
    EXPECT_EQ(g.overview, (TSize{400, 200}));
    EXPECT_EQ(g.frame, TRect{});
}

TEST(NavigatorGeometry, DragScrollsByTheScale)
{
    NavigatorGeometry g;
    g.Refresh({816, 600}, {8, 27}, {0, 0, 1600, 800}, {0, 0, 1600, 800}, {0, 0});
    EXPECT_TRUE(g.PressStartsDrag({50, 50}));
    EXPECT_FALSE(g.PressStartsDrag({300, 190}));  // outside the red frame
    // The frame {0, 0, 204, 150} includes its edges.
    EXPECT_TRUE(g.PressStartsDrag({204, 150}));
    EXPECT_TRUE(g.PressStartsDrag({204, 0}));
    EXPECT_FALSE(g.PressStartsDrag({205, 150}));
    EXPECT_EQ(g.ScrollForDrag({10, 0}), (TPoint{40, 0}));
    EXPECT_EQ(g.ScrollForDrag({-3, 5}), (TPoint{-12, 20}));
}

TEST(NavigatorGeometry, Transparency)
{
    struct Case {
        int stored, used;
    };
    for (const Case& c : {Case{30, 50}, Case{300, 50}, Case{80, 80}, Case{255, 255}, Case{0, 50}, Case{200, 200}})
        EXPECT_EQ(TransparencyFromSetting(c.stored), c.used) << c.stored;
    EXPECT_EQ(300 & 0xFF, 44);
    EXPECT_EQ(ClampTransparency(256), 255);
    EXPECT_EQ(ClampTransparency(49), 50);
}
