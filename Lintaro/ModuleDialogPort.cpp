/*
 * Keeps the installed dialog port in an atomic pointer that the setter replaces.
 */
#include "ModuleDialogPort.h"

#include <atomic>

namespace {
std::atomic<IModuleDialogPort*> g_dialogPort{nullptr};
}

void SetModuleDialogPort(IModuleDialogPort* port) { g_dialogPort = port; }
IModuleDialogPort* GetModuleDialogPort() { return g_dialogPort; }
