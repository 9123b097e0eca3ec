/*
 * Forwards an application message to a window only when that window implements AppMessageTarget,
 * and otherwise returns 0.
 */
#include "AppMessageTarget.h"

#include <QWidget>

std::intptr_t SendAppMessage(QWidget* window, AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (auto* target = dynamic_cast<AppMessageTarget*>(window)) return target->OnAppMessage(msg, wParam, lParam);
    return 0;
}
