// The device's own part of the heartbeat set-up.
#include "CanDevice.h"
#include "ObjDictNode.h"

namespace {
constexpr WORD kConsumerHeartbeatIndex = 0x1016;
}

void CCanDevice::SetConsumerHeartbeat(DWORD value)
{
    const CObjDictNode* consumers = FindNode(kConsumerHeartbeatIndex, 0);
    if (consumers == nullptr) return;
    const int count = consumers->GetSubNumber();

    // The entry that watches the same node already is replaced; otherwise
    // the first unused one takes the value.
    CObjDictNode* unused = nullptr;
    for (int sub = 1; sub <= count; ++sub) {
        CObjDictNode* entry = FindNode(kConsumerHeartbeatIndex, static_cast<WORD>(sub));
        if (entry == nullptr) continue;
        const DWORD current = static_cast<DWORD>(EvaluateValue(entry->GetValue(), FALSE));
        if ((current >> 16) == (value >> 16)) {
            entry->SetIntValue(value);
            return;
        }
        if (current == 0 && unused == nullptr) unused = entry;
    }
    if (unused != nullptr) unused->SetIntValue(value);
}
