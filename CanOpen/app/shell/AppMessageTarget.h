#pragma once
// A window that takes the application messages the main frame fans out
// (pane tabs, output pages, the log window).
#include <cstdint>

#include "AppMessages.h"

class QTabWidget;
class QWidget;

class AppMessageTarget {
public:
    virtual ~AppMessageTarget() = default;
    // Windows ignore the messages they do not know and return 0.
    virtual std::intptr_t OnAppMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) = 0;
};

// Sends msg to window when it takes application messages; 0 otherwise.
std::intptr_t SendAppMessage(QWidget* window, AppMessage msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);

// How a docking pane handles the messages the main frame passes to it: a tab
// selection picks one of the first lastSelectableTab + 1 tabs (-1 for any
// other), and the device and connection messages go to every tab in order.
std::intptr_t RoutePaneMessage(QTabWidget& tabs, AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam,
                               std::uintptr_t lastSelectableTab);
