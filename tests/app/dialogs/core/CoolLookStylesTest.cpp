// The styles dialog's rules: how the bars' bits start the boxes, how each
// box depends on the one before it, the words OK gives back and how the bars
// take them.
#include <gtest/gtest.h>

#include <set>

#include "CoolLookStyles.h"

using namespace coollook;

namespace {

const std::vector<int> kBoxes = {IDC_TB_COOL_BORDERS, IDC_TB_GRIPPER,       IDC_TB_GRIPPER_CLOSE, IDC_CB_COOL_BORDERS,
                                 IDC_CB_GRIPPER,      IDC_CB_GRIPPER_CLOSE, IDC_CB_GRIPPER_EXPAND, IDC_FIXED_SIZE};

std::set<int> Checked(const CoolExLogic& logic)
{
    std::set<int> ids;
    for (int id : kBoxes)
        if (logic.IsChecked(id)) ids.insert(id);
    return ids;
}

std::set<int> Enabled(const CoolExLogic& logic)
{
    std::set<int> ids;
    for (int id : kBoxes)
        if (logic.IsEnabled(id)) ids.insert(id);
    return ids;
}

// The bars of the main window as they start: five cool toolbars with
// borders and gripper, two panes with every look bit and the kit's own.
std::vector<BarStyle> DefaultBars()
{
    std::vector<BarStyle> bars(5, BarStyle{true, 0x300, 0});
    bars.push_back({false, 0xF31, 0});
    bars.push_back({false, 0xF31, 0});
    return bars;
}

TEST(CoolLookStyles, StartsFromTheBars)
{
    const StyleWords words = CollectStyles(DefaultBars());
    EXPECT_EQ(words, (StyleWords{0, 0x300, 0xF00}));
    const CoolExLogic logic(words);
    EXPECT_TRUE(logic.ToolbarsCool());
    EXPECT_TRUE(logic.ControlBarsCool());
    EXPECT_EQ(Checked(logic), (std::set<int>{1029, 1030, 1034, 1035, 1036, 1039}));
    EXPECT_EQ(Enabled(logic), (std::set<int>{1029, 1030, 1031, 1034, 1035, 1036, 1039, 1040}));

    struct Case {
        DWORD toolbar;
        bool cool;
        std::set<int> checked;
        std::set<int> enabled;
    };
    const Case cases[] = {
        {0x000, false, {}, {1040}},
        {0x800, false, {}, {1040}},
        // A later bit counts only under the one before it.
        {0x200, true, {}, {1029, 1040}},
        {0x500, true, {1029}, {1029, 1030, 1040}},
        {0x700, true, {1029, 1030, 1031}, {1029, 1030, 1031, 1040}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toolbar);
        const CoolExLogic toolbars(StyleWords{CBRS_SIZE_FIXED, c.toolbar, 0});
        EXPECT_EQ(toolbars.ToolbarsCool(), c.cool);
        EXPECT_FALSE(toolbars.ControlBarsCool());
        std::set<int> checked = c.checked;
        checked.insert(1040);
        EXPECT_EQ(Checked(toolbars), checked);
        EXPECT_EQ(Enabled(toolbars), c.enabled);
    }
}

TEST(CoolLookStyles, BoxesDependOnTheOneBefore)
{
    CoolExLogic logic(CollectStyles(DefaultBars()));
    // Traditional and back: the enables follow the checks again.
    logic.OnControl(IDC_TB_TRADITIONAL);
    EXPECT_FALSE(logic.IsEnabled(1029) || logic.IsEnabled(1030) || logic.IsEnabled(1031));
    logic.OnControl(IDC_TB_COOL_LOOK);
    EXPECT_TRUE(logic.IsEnabled(1029) && logic.IsEnabled(1030) && logic.IsEnabled(1031));
    // Clearing cool borders disables what depends on it.
    logic.SetChecked(IDC_TB_COOL_BORDERS, false);
    logic.OnControl(IDC_TB_COOL_BORDERS);
    EXPECT_FALSE(logic.IsEnabled(1030) || logic.IsEnabled(1031));
    logic.SetChecked(IDC_CB_COOL_BORDERS, false);
    logic.OnControl(IDC_CB_COOL_BORDERS);
    EXPECT_EQ(Enabled(logic), (std::set<int>{1029, 1034, 1040}));
    logic.SetChecked(IDC_CB_COOL_BORDERS, true);
    logic.OnControl(IDC_CB_COOL_BORDERS);
    EXPECT_EQ(Enabled(logic), (std::set<int>{1029, 1034, 1035, 1036, 1039, 1040}));
    logic.SetChecked(IDC_CB_GRIPPER, false);
    logic.OnControl(IDC_CB_GRIPPER);
    EXPECT_EQ(Enabled(logic), (std::set<int>{1029, 1034, 1035, 1040}));
}

TEST(CoolLookStyles, OkGivesTheWords)
{
    const StyleWords start = CollectStyles(DefaultBars());
    {
        CoolExLogic logic(start);
        EXPECT_EQ(logic.Result(start), (StyleWords{CBRS_SIZE_DYNAMIC, 0x300, 0xF00}));
        logic.SetChecked(IDC_FIXED_SIZE, true);
        EXPECT_EQ(logic.Result(start).toolbarSize, CBRS_SIZE_FIXED);
    }
    {
        CoolExLogic logic(StyleWords{0, 0xB00, 0xF00});
        logic.OnControl(IDC_TB_TRADITIONAL);
        logic.OnControl(IDC_CB_TRADITIONAL);
        const StyleWords words = logic.Result(StyleWords{0, 0xB00, 0xF00});
        EXPECT_EQ(words.toolbarStyle, 0u);
        EXPECT_EQ(words.controlBarStyle, 0u);
    }
    {
        // Cool borders of the panes cleared: their grippers go too.
        CoolExLogic logic(start);
        logic.SetChecked(IDC_CB_COOL_BORDERS, false);
        logic.OnControl(IDC_CB_COOL_BORDERS);
        EXPECT_EQ(logic.Result(start).controlBarStyle & kLookBits, 0u);
    }
}

TEST(CoolLookStyles, BarsTakeTheWords)
{
    std::vector<BarStyle> bars = DefaultBars();
    bars[0].style = CBRS_SIZE_FIXED | 0x1000;
    const StyleWords words{CBRS_SIZE_DYNAMIC, 0x100, 0x300};
    for (BarStyle& bar : bars) ApplyToBar(bar, words);
    EXPECT_EQ(bars[0].exStyle, 0x100u);
    EXPECT_EQ(bars[0].style, 0x1000u);  // fixed size gone, other bits kept
    // The panes keep the kit's own bits 0x31.
    EXPECT_EQ(bars[5].exStyle, 0x331u);
    EXPECT_EQ(CollectStyles(bars), (StyleWords{0, 0x100, 0x300}));
}

}  // namespace
