/*
 * Keeps the three export ports as process-wide atomic pointers, so a set on one thread and a get
 * on another each see a whole pointer. The clock falls back to a built-in system-time clock while
 * none is set.
 */
#include "ExportPorts.h"

#include <atomic>
#include <ctime>

namespace {

class SystemClock : public IClock {
public:
    LocalDateTime Now() const override
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        // localtime_r fills this call's own tm rather than a shared static buffer, so concurrent
        // calls do not overwrite each other's result.
        localtime_r(&now, &local);
        // tm counts years from 1900 and months from 0, hence the offsets.
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    }
};

std::atomic<const IClock*> g_clock{nullptr};
std::atomic<ISaveDialogPort*> g_saveDialog{nullptr};
std::atomic<IProjectDocumentPort*> g_document{nullptr};

}  // namespace

void SetExportClock(const IClock* clock) { g_clock = clock; }

LocalDateTime GetExportTime()
{
    static const SystemClock system;
    const IClock* clock = g_clock;
    return (clock != nullptr ? clock : &system)->Now();
}

void SetSaveDialogPort(ISaveDialogPort* port) { g_saveDialog = port; }
ISaveDialogPort* GetSaveDialogPort() { return g_saveDialog; }

void SetProjectDocumentPort(IProjectDocumentPort* port) { g_document = port; }
IProjectDocumentPort* GetProjectDocumentPort() { return g_document; }
