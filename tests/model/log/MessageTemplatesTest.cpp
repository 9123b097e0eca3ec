/*
 * Tests message texts built from the string table. FillMessageTemplate swaps #1 to #4 for up to
 * four inserts. ShowMessageTemplate and ShowMessageById show the filled text in a scripted box and
 * return its button, and the MB_LOG_MESSAGE bit also logs the text without a file. A missing
 * string id gives empty text, and GetOwnFileVersion must match the build's version text.
 */
#include <gtest/gtest.h>

#include <regex>

#include "LogCapture.h"
#include "MessageTemplates.h"
#include "ScriptedMessageBox.h"
#include "StringTable.h"
#include "Version.h"

TEST(FillMessageTemplate, ReplacesEachPlaceholderInOrder)
{
    // Placeholders are filled one number at a time, 1 to 4. Text inserted for #1 is not searched
    // again for #1, so "#1#1#1" cannot loop, but a "#2" inside it is filled by the later pass.
    // "#12" is #1 followed by "2".
    const struct {
        const char* text;
        const char* t1;
        const char* t2;
        const char* t3;
        const char* t4;
        const char* expected;
    } cases[] = {
        {"#1 and #1", "a", "", "", "", "a and a"},
        {"#4#3#2#1", "1", "2", "3", "4", "4321"},
        {"no placeholder", "a", "b", "c", "d", "no placeholder"},
        {"", "a", "b", "c", "d", ""},
        {"#1", "#1", "", "", "", "#1"},              // must not loop
        {"#1#1", "x#1y", "", "", "", "x#1yx#1y"},
        {"#1", "#1#1#1", "", "", "", "#1#1#1"},
        {"#1", "<#2>", "two", "", "", "<two>"},       // a later placeholder is filled by its pass
        {"#2", "one", "<#1>", "", "", "<#1>"},        // an earlier one is not
        {"#12", "a", "", "", "", "a2"},
        {"#", "a", "", "", "", "#"},
        {"##1#", "a", "", "", "", "#a#"},
        {"#1 #2 #3 #4", "", "", "", "", "   "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillMessageTemplate(c.text, c.t1, c.t2, c.t3, c.t4), c.expected) << c.text << " / " << c.t1;
}

TEST(ShowMessageTemplate, ShowsTheFilledTextAndReturnsTheButton)
{
    ScriptedMessageBox box{IDNO};
    EXPECT_EQ(ShowMessageTemplate(6188, MB_YESNO | MB_ICONQUESTION, "Key", "Section"), IDNO);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "Entry Key in section Section not found.");
    // 0x24 is MB_YESNO | MB_ICONQUESTION, passed through unchanged.
    EXPECT_EQ(box.shown[0].style, 0x24);

    EXPECT_EQ(ShowMessageById(6187, "A", "B"), IDOK);
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[1].text, "Duplicate entry A insection B .");
    EXPECT_EQ(box.shown[1].style, 0x30);
}

TEST(ShowMessageTemplate, LogBitAddsOneRowWithoutFileAndLeavesTheBoxAlone)
{
    ScriptedMessageBox box;
    LogCapture log;
    EXPECT_EQ(ShowMessageTemplate(6189, MB_LOG_MESSAGE | 0x30, "K", "S"), IDOK);
    ASSERT_EQ(box.shown.size(), 1u);
    // The log bit is taken out of the style before the box sees it, leaving 0x30.
    EXPECT_EQ(box.shown[0].style, 0x30);
    const auto rows = log.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].record.line, " ");
    EXPECT_EQ(rows[0].record.file, "");
    EXPECT_EQ(rows[0].fileId, -1);
    EXPECT_EQ(rows[0].record.message, box.shown[0].text);
    EXPECT_EQ(rows[0].record.message, "Entry K in section S is not allowed.");

    // Without the bit nothing is logged.
    ShowMessageById(6189, "K", "S");
    EXPECT_EQ(log.Rows().size(), 1u);
}

TEST(ShowMessageTemplate, UnknownIdShowsAnEmptyBox)
{
    constexpr UINT kMissing = 0xFFFFFE;
    ASSERT_FALSE(HasStringId(kMissing));
    ScriptedMessageBox box;
    LogCapture log;
    ShowMessageTemplate(kMissing, MB_LOG_MESSAGE | 0x30, "x");
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, "");
    ASSERT_EQ(log.Rows().size(), 1u);
    EXPECT_EQ(log.Rows()[0].record.message, "");
}

TEST(GetOwnFileVersion, GivesTheBuildsVersionInFourParts)
{
    std::string text = "previous";
    EXPECT_EQ(GetOwnFileVersion(text), TRUE);
    EXPECT_EQ(text, ProgramVersionText());
    // Four decimal numbers separated by ", ", such as "1, 0, 0, 0".
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d+, \d+, \d+, \d+)"))) << text;
}
