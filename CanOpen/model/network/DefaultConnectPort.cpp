/*
 * Holds the one process-wide default-connection port, read and replaced atomically.
 */
#include "DefaultConnectPort.h"

#include <atomic>

namespace {
std::atomic<IDefaultConnectPort*> g_port{nullptr};
}

void SetDefaultConnectPort(IDefaultConnectPort* port) { g_port = port; }
IDefaultConnectPort* GetDefaultConnectPort() { return g_port; }
