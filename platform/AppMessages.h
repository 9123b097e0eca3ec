#pragma once
// Application messages and document view hints, and the port through which
// the model announces them to whatever shows the project.
//
// Messages and hints are separate channels that reuse the same numbers
// (1624 is a message to select a pane tab and also the device-added hint),
// so each has its own type and a value of one can never pass as the other.
#include <cstdint>

#include "Archive.h"
#include "WinTypes.h"

// Messages to the main window (the first group is fanned out to both panes)
// and the private messages of single windows, with the program's numbers.
enum class AppMessage : UINT {
    // Passed on by the main frame to the workspace and output panes.
    WM_SELECT_PANE_TAB = 1624,         // wParam tab index
    WM_RESET_PANES = 1824,
    WM_SHOW_DEVICE = 1874,             // wParam 1 force reload; lParam device or null
    WM_DEVICE_ADDED = 1944,            // lParam device
    WM_DEVICE_REMOVED = 1945,          // lParam device
    WM_PDO_CONNECTION_CHANGED = 1974,  // wParam 1 connected / 0 disconnected; lParam PDO
    // Passed on to every window inside the output pane.
    WM_LOG_SETTINGS_CHANGED = 2022,

    // Private to their windows; never pass the frames.
    WM_NAV_FIT_RECT = 1359,
    WM_NAV_REFRESH = 1364,
    WM_BROWSE_EDS = 1724,
    WM_PDO_CONNECT = 1725,
    WM_PDO_REMOVE_PANE = 1734,
    WM_PDO_GET_DEVICES = 1735,
    WM_PDO_DEVICES_CHANGED = 1736,
    WM_PDO_ADD_PANE = 1737,
    WM_PDO_REEVALUATE = 1738,
    WM_PDO_UPDATE_ROOT = 1739,
    WM_LOG_GET_THREAD = 2021,
    WM_LOG_ADD_ENTRY = 2023,
};
using enum AppMessage;

// Hints of a document's update of all its views; the object is the device,
// the PDO or null, as each hint says.
enum class ViewHint : UINT {
    HINT_DEVICE_ADDED = 1624,            // device
    HINT_DEVICE_REMOVED = 1625,          // device
    HINT_REBUILD_DEVICE = 1626,          // device
    HINT_REBUILD_ALL = 1627,             // null
    HINT_REFRESH = 1628,                 // device, PDO or null
    HINT_PDO_REEVALUATE = 1738,          // PDO
    HINT_DEVICE_CHANGED = 1874,          // PDO or device
    HINT_PDO_CONNECTION_CHANGED = 1984,  // PDO
};
using enum ViewHint;

// Implemented by the application (main window and active document) and by
// recorders in tests.
class IAppEvents {
public:
    virtual ~IAppEvents() = default;
    // A message sent to the main window; returns the main window's result.
    virtual std::intptr_t SendMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // The document's update of all its views. senderView is the view that
    // caused the change and is left out of the update; the model passes
    // null, so every view receives the hint.
    virtual void UpdateViews(ViewHint hint, const void* senderView, CObject* object) = 0;
};

// The process-wide port; null means nobody listens and calls are dropped.
void SetAppEvents(IAppEvents* events);
IAppEvents* GetAppEvents();

// Convenience for callers: send through the port when there is one
// (the message result is 0 without one).
std::intptr_t AppSendMessage(AppMessage msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
void AppUpdateViews(ViewHint hint, CObject* object, const void* senderView = nullptr);
