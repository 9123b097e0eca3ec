/*
 * Keeps the process-wide port in an atomic pointer; AfxMessageBox forwards to it or, without one,
 * returns a result chosen by the button bits alone.
 */
#include "MessageBox.h"

#include <atomic>

namespace {
std::atomic<IMessageBoxPort*> g_port{nullptr};
}

void SetMessageBoxPort(IMessageBoxPort* port) { g_port = port; }
IMessageBoxPort* GetMessageBoxPort() { return g_port; }

int AfxMessageBox(const std::string& text, int style)
{
    if (IMessageBoxPort* port = g_port) return port->Show(text, style);
    // MB_YESNOCANCEL | MB_ICONQUESTION is 0x23, masked to 3, giving IDYES.
    switch (style & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}
