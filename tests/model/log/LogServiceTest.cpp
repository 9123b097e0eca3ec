#include <gtest/gtest.h>

#include "LogCapture.h"
#include "LogView.h"

TEST(LogService, EntryBecomesOneRowWithLineText)
{
    LogCapture log;
    GetLogView().AddEntry("hello", "", 12);
    GetLogView().AddEntry("zero", "", 0);
    const auto rows = log.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].record.line, "12");
    EXPECT_EQ(rows[0].record.message, "hello");
    EXPECT_EQ(rows[0].fileId, -1);
    EXPECT_EQ(rows[1].record.line, " ");
}
