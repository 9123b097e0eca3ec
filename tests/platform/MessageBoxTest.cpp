/*
 * Checks that AfxMessageBox answers through the installed message box port and, without one,
 * returns the default button of the style. ScriptedMessageBox installs itself as the port for its
 * lifetime, answers from a queue, records each box shown and puts the previous port back when it
 * goes away.
 */
#include "MessageBox.h"

#include <gtest/gtest.h>

#include "ScriptedMessageBox.h"

TEST(MessageBox, WithoutPortTheDefaultButtonAnswers)
{
    ASSERT_EQ(GetMessageBoxPort(), nullptr);
    EXPECT_EQ(AfxMessageBox("x"), IDOK);
    // With no port, the first button of each style answers: OK, Yes or Retry.
    EXPECT_EQ(AfxMessageBox("x", MB_OKCANCEL | MB_ICONQUESTION), IDOK);
    EXPECT_EQ(AfxMessageBox("x", MB_YESNO), IDYES);
    EXPECT_EQ(AfxMessageBox("x", MB_YESNOCANCEL), IDYES);
    EXPECT_EQ(AfxMessageBox("x", MB_RETRYCANCEL), IDRETRY);
}

TEST(ScriptedMessageBox, AnswersInOrderAndRecordsEveryBox)
{
    ScriptedMessageBox box{IDNO, IDCANCEL};
    EXPECT_EQ(AfxMessageBox("first", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(AfxMessageBox("second", MB_OKCANCEL), IDCANCEL);
    // Queue used up: the default button of the style.
    EXPECT_EQ(AfxMessageBox("third", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(AfxMessageBox("fourth", MB_ICONEXCLAMATION), IDOK);

    ASSERT_EQ(box.shown.size(), 4u);
    EXPECT_EQ(box.shown[0].text, "first");
    EXPECT_EQ(box.shown[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(box.shown[1].style, MB_OKCANCEL);
    EXPECT_EQ(box.LastText(), "fourth");
    EXPECT_EQ(box.PendingAnswers(), 0u);
}

TEST(ScriptedMessageBox, RestoresThePreviousPort)
{
    ScriptedMessageBox outer;
    {
        ScriptedMessageBox inner;
        inner.Answer(IDCANCEL);
        EXPECT_EQ(GetMessageBoxPort(), &inner);
        EXPECT_EQ(AfxMessageBox("to inner", MB_OKCANCEL), IDCANCEL);
    }
    EXPECT_EQ(GetMessageBoxPort(), &outer);
    AfxMessageBox("to outer");
    ASSERT_EQ(outer.shown.size(), 1u);
    EXPECT_EQ(outer.shown[0].text, "to outer");
}

TEST(ScriptedMessageBox, LeavesNoPortBehind)
{
    { ScriptedMessageBox box; }
    EXPECT_EQ(GetMessageBoxPort(), nullptr);
}
