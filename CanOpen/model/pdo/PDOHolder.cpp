#include "PDOHolder.h"

PDOHolder::~PDOHolder() = default;

CCanPdo* PDOHolder::AddPdo(CCanDevice* device, PdoKey key, int n, int direction)
{
    // The old PDO goes before the new one is made, so that the new one does
    // not find it among the network's PDOs.
    pdos_.erase(key);
    auto pdo = std::make_unique<CCanPdo>(device, n, direction);
    CCanPdo* added = pdo.get();
    pdos_[key] = std::move(pdo);
    return added;
}

CCanPdo* PDOHolder::FindPdoByKey(PdoKey key) const
{
    auto it = pdos_.find(key);
    return it == pdos_.end() ? nullptr : it->second.get();
}

BOOL PDOHolder::GetPdos(std::vector<CCanPdo*>& pdos, int direction, BOOL clear) const
{
    if (clear) pdos.clear();
    for (const auto& [key, pdo] : pdos_)
        if (static_cast<int>((key >> 16) & 0xFF) == direction) pdos.push_back(pdo.get());
    return pdos.empty() ? FALSE : TRUE;
}

BOOL PDOHolder::HasConnectedPdo() const
{
    for (const auto& [key, pdo] : pdos_)
        if (pdo->IsConnected()) return TRUE;
    return FALSE;
}
