#include "AppMessages.h"

#include <gtest/gtest.h>

#include "RecordingAppEvents.h"

TEST(AppMessages, NumbersAreTheProgramsOwn)
{
    struct Case {
        UINT actual, expected;
    };
    const Case cases[] = {
        {static_cast<UINT>(WM_SELECT_PANE_TAB), 1624}, {static_cast<UINT>(WM_RESET_PANES), 1824},
        {static_cast<UINT>(WM_SHOW_DEVICE), 1874},     {static_cast<UINT>(WM_DEVICE_ADDED), 1944},
        {static_cast<UINT>(WM_DEVICE_REMOVED), 1945},  {static_cast<UINT>(WM_PDO_CONNECTION_CHANGED), 1974},
        {static_cast<UINT>(WM_LOG_SETTINGS_CHANGED), 2022}, {static_cast<UINT>(WM_LOG_ADD_ENTRY), 2023},
        {static_cast<UINT>(HINT_DEVICE_ADDED), 1624},  {static_cast<UINT>(HINT_DEVICE_REMOVED), 1625},
        {static_cast<UINT>(HINT_REFRESH), 1628},       {static_cast<UINT>(HINT_PDO_REEVALUATE), 1738},
        {static_cast<UINT>(HINT_DEVICE_CHANGED), 1874}, {static_cast<UINT>(HINT_PDO_CONNECTION_CHANGED), 1984},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(AppMessages, WithoutListenerCallsAreDropped)
{
    ASSERT_EQ(GetAppEvents(), nullptr);
    EXPECT_EQ(AppSendMessage(WM_DEVICE_ADDED, 0, 42), 0);
    AppUpdateViews(HINT_REFRESH, nullptr);  // must not crash
}

TEST(AppMessages, RecorderKeepsMessagesAndHintsInOneOrder)
{
    CObject pdo;
    RecordingAppEvents rec;
    rec.onMessage = [](AppMessage m, std::uintptr_t, std::intptr_t) -> std::intptr_t {
        return m == WM_PDO_GET_DEVICES ? 7 : 0;
    };
    AppSendMessage(WM_PDO_CONNECTION_CHANGED, 1, reinterpret_cast<std::intptr_t>(&pdo));
    AppUpdateViews(HINT_DEVICE_CHANGED, &pdo);
    AppUpdateViews(HINT_PDO_CONNECTION_CHANGED, &pdo);
    EXPECT_EQ(AppSendMessage(WM_PDO_GET_DEVICES), 7);

    ASSERT_EQ(rec.events.size(), 4u);
    EXPECT_TRUE(rec.events[0].IsMessage(WM_PDO_CONNECTION_CHANGED));
    EXPECT_EQ(rec.events[0].wParam, 1u);
    EXPECT_EQ(rec.events[0].lParam, reinterpret_cast<std::intptr_t>(&pdo));
    EXPECT_TRUE(rec.events[1].IsHint(HINT_DEVICE_CHANGED));
    EXPECT_EQ(rec.events[1].object, &pdo);
    EXPECT_EQ(rec.events[1].sender, nullptr);
    EXPECT_TRUE(rec.events[2].IsHint(HINT_PDO_CONNECTION_CHANGED));
    // Same number, other channel: 1874 as a hint is not the show-device message.
    EXPECT_FALSE(rec.events[1].IsMessage(WM_SHOW_DEVICE));
    EXPECT_EQ(rec.Messages().size(), 2u);
    EXPECT_EQ(rec.Hints().size(), 2u);
    EXPECT_EQ(rec.Count(HINT_DEVICE_CHANGED), 1u);
    EXPECT_EQ(rec.Count(WM_SHOW_DEVICE), 0u);
}

TEST(AppMessages, RecorderRestoresThePreviousListener)
{
    {
        RecordingAppEvents outer;
        {
            RecordingAppEvents inner;
            AppSendMessage(WM_RESET_PANES);
            EXPECT_EQ(inner.events.size(), 1u);
        }
        EXPECT_EQ(GetAppEvents(), &outer);
        EXPECT_TRUE(outer.events.empty());
    }
    EXPECT_EQ(GetAppEvents(), nullptr);
}
