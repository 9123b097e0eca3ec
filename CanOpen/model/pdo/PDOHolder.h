#pragma once
// The PDOs of one device, by key, owned.
#include <map>
#include <memory>
#include <vector>

#include "CanPdo.h"
#include "WinTypes.h"

class CCanDevice;

// Key of a PDO: communication index (0x1400 + n receive, 0x1800 + n
// transmit) | direction << 16 (0 receive, 1 transmit).
using PdoKey = DWORD;

constexpr PdoKey MakePdoKey(WORD commIndex, int direction)
{
    return static_cast<DWORD>(commIndex) | (static_cast<DWORD>(direction & 0xFF) << 16);
}

class PDOHolder {
public:
    using PdoMap = std::map<PdoKey, std::unique_ptr<CCanPdo>>;

    PDOHolder() = default;
    // Deletes every PDO.
    virtual ~PDOHolder();
    PDOHolder(const PDOHolder&) = delete;
    PDOHolder& operator=(const PDOHolder&) = delete;

    // Makes PDO n of device in direction under key; a PDO already held under
    // key is deleted first.
    CCanPdo* AddPdo(CCanDevice* device, PdoKey key, int n, int direction);
    CCanPdo* FindPdo(WORD index, int direction) const { return FindPdoByKey(MakePdoKey(index, direction)); }
    CCanPdo* FindPdoByKey(PdoKey key) const;
    // Appends the PDOs of the direction in key order (emptying pdos first
    // when clear); TRUE when pdos is not empty afterwards.
    BOOL GetPdos(std::vector<CCanPdo*>& pdos, int direction, BOOL clear) const;
    BOOL HasConnectedPdo() const;

    // Takes every connected PDO of a device about to be deleted out of its
    // connection through the network model (LeavePdoConnection: the other
    // PDOs stay connected when the connection keeps its producer and two
    // PDOs); FALSE for no model, else TRUE when every step succeeded.
    template <class Model>
    BOOL DisconnectAll(Model* model);

    // Deletes every PDO.
    void ClearPdos() { pdos_.clear(); }
    const PdoMap& GetPdoMap() const { return pdos_; }
    size_t GetPdoCount() const { return pdos_.size(); }

private:
    PdoMap pdos_;
};

template <class Model>
BOOL PDOHolder::DisconnectAll(Model* model)
{
    if (model == nullptr) return FALSE;
    // Leaving one connection changes other PDOs of the device (those in the
    // same connection), so the set to visit is taken first and each PDO is
    // asked again when its turn comes.
    std::vector<CCanPdo*> all;
    for (const auto& [key, pdo] : pdos_) all.push_back(pdo.get());
    BOOL result = TRUE;
    for (CCanPdo* pdo : all)
        if (pdo->IsConnected() && model->LeavePdoConnection(pdo) != 1) result = FALSE;
    return result;
}
