/*
 * Checks the fixed numbers of the program's messages and view hints, and checks how AppSendMessage
 * and AppUpdateViews reach whatever listener GetAppEvents returns. A RecordingAppEvents installs
 * itself as that listener for its lifetime and keeps messages and hints in a single list in call
 * order. When it is destroyed, it puts the previous listener back. The tests therefore expect no
 * listener at the start, and each recorder must end before its test does.
 */
#include "AppMessages.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "RecordingAppEvents.h"

// Every message and hint with the program's number. Within a channel each
// number is one thing only; across channels numbers repeat by design.
TEST(AppMessages, NumbersAreTheProgramsOwnAndUniqueWithinTheirChannel)
{
    // 1624 appears both here and as HINT_DEVICE_ADDED, which is allowed because the two channels
    // are checked in separate sets.
    const std::vector<std::pair<AppMessage, UINT>> messages = {
        {WM_SELECT_PANE_TAB, 1624},  {WM_RESET_PANES, 1824},          {WM_SHOW_DEVICE, 1874},
        {WM_DEVICE_ADDED, 1944},     {WM_DEVICE_REMOVED, 1945},       {WM_PDO_CONNECTION_CHANGED, 1974},
        {WM_LOG_SETTINGS_CHANGED, 2022}, {WM_NAV_FIT_RECT, 1359},     {WM_NAV_REFRESH, 1364},
        {WM_BROWSE_EDS, 1724},       {WM_PDO_CONNECT, 1725},          {WM_PDO_REMOVE_PANE, 1734},
        {WM_PDO_GET_DEVICES, 1735},  {WM_PDO_DEVICES_CHANGED, 1736},  {WM_PDO_ADD_PANE, 1737},
        {WM_PDO_REEVALUATE, 1738},   {WM_PDO_UPDATE_ROOT, 1739},      {WM_LOG_GET_THREAD, 2021},
        {WM_LOG_ADD_ENTRY, 2023},
    };
    const std::vector<std::pair<ViewHint, UINT>> hints = {
        {HINT_DEVICE_ADDED, 1624},   {HINT_DEVICE_REMOVED, 1625}, {HINT_REBUILD_DEVICE, 1626},
        {HINT_REBUILD_ALL, 1627},    {HINT_REFRESH, 1628},        {HINT_PDO_REEVALUATE, 1738},
        {HINT_DEVICE_CHANGED, 1874}, {HINT_PDO_CONNECTION_CHANGED, 1984},
    };
    std::set<UINT> messageNumbers, hintNumbers;
    for (const auto& [message, number] : messages) {
        EXPECT_EQ(static_cast<UINT>(message), number);
        // Insert returns false for a number already seen in this channel, and the streamed text
        // names the duplicate.
        EXPECT_TRUE(messageNumbers.insert(static_cast<UINT>(message)).second) << "message " << number;
    }
    for (const auto& [hint, number] : hints) {
        EXPECT_EQ(static_cast<UINT>(hint), number);
        EXPECT_TRUE(hintNumbers.insert(static_cast<UINT>(hint)).second) << "hint " << number;
    }
}

TEST(AppMessages, WithoutListenerCallsAreDropped)
{
    // A recorder left alive by an earlier test would make this and the following checks
    // meaningless.
    ASSERT_EQ(GetAppEvents(), nullptr);
    // With no listener the message is dropped and the send returns 0.
    EXPECT_EQ(AppSendMessage(WM_DEVICE_ADDED, 0, 42), 0);
    AppUpdateViews(HINT_REFRESH, nullptr);  // must not crash
}

TEST(AppMessages, RecorderKeepsMessagesAndHintsInOneOrder)
{
    CObject pdo;
    RecordingAppEvents rec;
    // The callback answers only WM_PDO_GET_DEVICES, with 7; every other message gets 0.
    rec.onMessage = [](AppMessage m, std::uintptr_t, std::intptr_t) -> std::intptr_t {
        return m == WM_PDO_GET_DEVICES ? 7 : 0;
    };
    // The pointer travels through lParam as an intptr_t and is recorded unchanged.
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
    // AppUpdateViews is called without a sender, so the recorded sender is null.
    EXPECT_EQ(rec.events[1].sender, nullptr);
    EXPECT_TRUE(rec.events[2].IsHint(HINT_PDO_CONNECTION_CHANGED));
    // Same number, other channel: 1874 as a hint is not the show-device message.
    EXPECT_FALSE(rec.events[1].IsMessage(WM_SHOW_DEVICE));
    // Messages and Hints split the one list, giving two entries each.
    EXPECT_EQ(rec.Messages().size(), 2u);
    EXPECT_EQ(rec.Hints().size(), 2u);
    EXPECT_EQ(rec.Count(HINT_DEVICE_CHANGED), 1u);
    // The hint numbered 1874 is not counted as the WM_SHOW_DEVICE message.
    EXPECT_EQ(rec.Count(WM_SHOW_DEVICE), 0u);
}

TEST(AppMessages, RecorderRestoresThePreviousListener)
{
    {
        RecordingAppEvents outer;
        {
            // The inner recorder replaces the outer one as listener, so only the inner sees
            // WM_RESET_PANES.
            RecordingAppEvents inner;
            AppSendMessage(WM_RESET_PANES);
            EXPECT_EQ(inner.events.size(), 1u);
        }
        EXPECT_EQ(GetAppEvents(), &outer);
        EXPECT_TRUE(outer.events.empty());
    }
    // After the outer recorder is destroyed, the listener is back to none.
    EXPECT_EQ(GetAppEvents(), nullptr);
}
