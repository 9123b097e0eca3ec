// The group dialog's name rule and its write-back.
#include <gtest/gtest.h>

#include "CanGroup.h"
#include "CanOpen3Model.h"
#include "DiagramComponent.h"
#include "DiagramGeometry.h"
#include "GroupProps.h"

TEST(GroupNameRule, OnlyAnEmptyNameIsRefused)
{
    // The exact message shown for an empty name.
    EXPECT_EQ(GroupNameProblem(""),
              "The name of the Group can not be empty. Please enter at least 1 symbol(s).");
    EXPECT_EQ(GroupNameProblem("A"), "");
    EXPECT_EQ(GroupNameProblem("   "), "");  // blanks are a name
}

TEST(GroupNameRule, PercentOneIsFilledEverywhereAndOtherPercentsStay)
{
    EXPECT_EQ(FormatPercent1("no more than %1 characters, %1!", "20"), "no more than 20 characters, 20!");
    // Only "%1" is replaced; "%2", a lone "%" and a trailing "%" stay as they are.
    EXPECT_EQ(FormatPercent1("100% %2 %", "x"), "100% %2 %");
}

TEST(GroupCommit, WritesNameCommentConfiguredAndTheLabel)
{
    CCanOpen3Model model;
    auto owned = std::make_unique<CCanGroup>(0, FALSE);
    CCanGroup* group = owned.get();
    // A nonzero result means the model took the group; the raw pointer is kept to reach it
    // afterwards.
    ASSERT_NE(model.AppendChild(std::move(owned)), 0);
    // Starting unconfigured makes the 1 checked below come from the commit alone.
    group->SetConfigured(0);

    CommitGroupProperties(group, "Line 2", "");
    EXPECT_EQ(group->GetName(), "Line 2");
    EXPECT_EQ(group->GetComment(), "");
    EXPECT_EQ(group->IsConfigured(), 1);
    bool found = false;
    for (const auto& child : group->Children()) {
        // The name label is the child label anchored at CP_BOTTOM_CENTER, and its text must follow
        // the new name.
        if (auto* label = dynamic_cast<DiagramLabel*>(child.get()); label && label->GetControlPoint() == CP_BOTTOM_CENTER) {
            EXPECT_EQ(label->GetText(), "Line 2");
            found = true;
        }
    }
    EXPECT_TRUE(found);

    CommitGroupProperties(nullptr, "x", "y");  // no group: nothing to write, no crash
}
