/*
 * Holds the process-wide IAppEvents port in an atomic pointer; each helper loads it once per call
 * and drops the call, with result 0, when it is null.
 */
#include "AppMessages.h"

#include <atomic>

namespace {
std::atomic<IAppEvents*> g_events{nullptr};
}

void SetAppEvents(IAppEvents* events) { g_events = events; }
IAppEvents* GetAppEvents() { return g_events; }

std::intptr_t AppSendMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (IAppEvents* events = g_events) return events->SendMessage(msg, wParam, lParam);
    return 0;
}

void AppUpdateViews(ViewHint hint, CObject* object, const void* senderView)
{
    if (IAppEvents* events = g_events) events->UpdateViews(hint, senderView, object);
}
