/*
 * Delivers application messages to windows that implement AppMessageTarget, and routes a docking
 * pane's messages to its tabs.
 */
#include "AppMessageTarget.h"

#include <QTabWidget>
#include <QWidget>

std::intptr_t SendAppMessage(QWidget* window, AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (auto* target = dynamic_cast<AppMessageTarget*>(window)) return target->OnAppMessage(msg, wParam, lParam);
    return 0;
}

std::intptr_t RoutePaneMessage(QTabWidget& tabs, AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam,
                               std::uintptr_t lastSelectableTab)
{
    switch (msg) {
    case WM_SELECT_PANE_TAB:
        // Both limits apply: e.g. with lastSelectableTab 2 and five tabs, wParam 3 returns -1 and
        // leaves the selection as it was.
        if (wParam > lastSelectableTab || static_cast<int>(wParam) >= tabs.count()) return -1;
        tabs.setCurrentIndex(static_cast<int>(wParam));
        return 0;
    case WM_RESET_PANES:
    case WM_SHOW_DEVICE:
    case WM_DEVICE_ADDED:
    case WM_DEVICE_REMOVED:
    case WM_PDO_CONNECTION_CHANGED:
        // Tabs that are not message targets are skipped, and the tabs' own results are dropped.
        for (int i = 0; i < tabs.count(); ++i) SendAppMessage(tabs.widget(i), msg, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}
