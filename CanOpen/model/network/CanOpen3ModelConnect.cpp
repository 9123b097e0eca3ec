// PDO connections across the network: one transmit PDO (the producer) and
// one or more receive PDOs (the consumers) share one COB-ID. The checks, the
// choice of a free COB-ID, the writing of the communication parameters with
// rollback, disconnection, and the object-level connection the matrix asks
// for.
#include <set>
#include <string>
#include <unordered_set>

#include "AppMessages.h"
#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "LogView.h"
#include "MessageBox.h"
#include "MessageTemplates.h"
#include "ObjDictNode.h"
#include "PdoConnectRequest.h"

namespace {

// Identifier bits of a COB-ID (bits 0 to 28); bits 29 to 31 are flags.
constexpr DWORD kIdentifierMask = 0x1FFFFFFFu;
// 11-bit PDO identifiers stay below the SDO range.
constexpr DWORD kHigh11Bit = 0x580u;
// Every identifier of a 29-bit frame lies below this.
constexpr DWORD kHigh29Bit = 0x20000000u;

constexpr int kMaxMappingEntries = 8;

std::intptr_t AsParam(CCanPdo* pdo) { return reinterpret_cast<std::intptr_t>(pdo); }

bool Contains(const std::vector<const CCanPdo*>& pdos, const CCanPdo* pdo)
{
    for (const CCanPdo* p : pdos)
        if (p == pdo) return true;
    return false;
}

// Hands visit the identifier of every connected PDO of the network outside
// ignore, until visit answers true; true when it did. The one test of which
// identifiers are in use, for the search of a free one and the check of one.
template <typename Visit>
bool VisitUsedIdentifiers(const CCanOpen3Model& model, const std::vector<const CCanPdo*>& ignore, Visit&& visit)
{
    for (const CCanDevice* device : model.GetDevices()) {
        for (const auto& [key, pdo] : device->GetPdoMap()) {
            if (!pdo->IsConnected() || Contains(ignore, pdo.get())) continue;
            if (visit(pdo->GetCobId() & kIdentifierMask)) return true;
        }
    }
    return false;
}

// The mapping sub-indexes of a PDO that hold an entry now.
std::set<int> MappingPositions(const CCanPdo& pdo)
{
    std::set<int> positions;
    for (int i = 1; i <= 0xFE; ++i)
        if (pdo.GetMappingEntry(static_cast<WORD>(i)) != nullptr) positions.insert(i);
    return positions;
}

// Appends an object to a PDO's mapping and tells where it went: the mapping
// sub-index of the new entry, 0 when the PDO refused it.
int AddMappingAt(CCanPdo& pdo, ObjDictKey key)
{
    const std::set<int> before = MappingPositions(pdo);
    if (!pdo.AddMapping(key)) return 0;
    for (int i : MappingPositions(pdo))
        if (before.count(i) == 0) return i;
    return 0;
}

// Takes back a mapping entry that AddMappingAt made.
void UndoMapping(CCanPdo& pdo, int position)
{
    if (position > 0) pdo.RemoveMapping(position);
}

// The mapping entry that maps object, and the bits of all other entries.
struct MappingShape {
    int entry = 0;
    DWORD otherBits = 0;
};

MappingShape ShapeOf(const CCanPdo& pdo, const CObjDictNode* object)
{
    MappingShape shape;
    const int count = pdo.GetMappingSubNumber();
    for (int i = 1; i <= count; ++i) {
        if (shape.entry == 0 && object != nullptr && pdo.GetMappedObject(i) == object)
            shape.entry = i;
        else
            shape.otherBits += pdo.GetMappingValue(i) & 0xFFu;
    }
    return shape;
}

}  // namespace

DWORD CCanOpen3Model::GetPredefinedCobId(int nodeId, int n, int direction)
{
    return ::GetPredefinedCobId(nodeId, n, direction);
}

// ---- connecting --------------------------------------------------------------

BOOL CCanOpen3Model::ConnectPdos(PdoConnectRequest& request, int match)
{
    std::vector<CCanPdo*>& pdos = request.pdos;
    bool anyPdo = false;
    for (CCanPdo* pdo : pdos)
        if (pdo != nullptr) anyPdo = true;
    // A request of nulls only has nothing to connect, like an empty one.
    if (!anyPdo) {
        ShowMessageTemplate(6310, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }

    CCanPdo* producer = pdos[0];
    if (producer != nullptr && pdos.size() == 1) {
        if (ShowMessageTemplate(6309, MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
    }
    if (producer == nullptr && pdos.size() > 1) {
        if (pdos[1] == nullptr) {
            ShowMessageTemplate(6310, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        if (ShowMessageTemplate(6309, MB_YESNO | MB_ICONQUESTION) != IDYES) return FALSE;
    }
    std::list<CCanPdo*> consumers;
    for (size_t i = 1; i < pdos.size(); ++i)
        if (pdos[i] != nullptr) consumers.push_back(pdos[i]);

    request.cobId = AllocateCobId(producer, &consumers, request.cobId, request.force29Bit);

    if (CheckPdoPartners(producer, &consumers, match) && request.cobId != 0) {
        std::list<CCanPdo*> all = consumers;
        all.push_front(producer);
        CCanPdo* last = nullptr;
        for (CCanPdo* pdo : all) {
            if (pdo == nullptr) continue;
            pdo->ApplyConnection(request);
            AppSendMessage(WM_PDO_CONNECTION_CHANGED, 1, AsParam(pdo));
            AppUpdateViews(HINT_DEVICE_CHANGED, pdo);
            last = pdo;
        }
        AppUpdateViews(HINT_PDO_CONNECTION_CHANGED, last);
        AppUpdateViews(HINT_PDO_REEVALUATE, last);
        GetLogView().AddMessageStrings(6418);
        return TRUE;
    }

    // Refused: every PDO goes back to what it was before the edit.
    std::list<CCanPdo*> all = consumers;
    if (producer != nullptr) all.push_front(producer);
    for (CCanPdo* pdo : all) {
        pdo->Restore();
        AppUpdateViews(HINT_PDO_REEVALUATE, pdo);
        AppUpdateViews(HINT_PDO_CONNECTION_CHANGED, pdo);
        AppSendMessage(WM_PDO_CONNECTION_CHANGED, 0, AsParam(pdo));
    }
    return FALSE;
}

BOOL CCanOpen3Model::CheckPdoPartners(CCanPdo* producer, const std::list<CCanPdo*>* consumers, int match) const
{
    if (producer == nullptr) {
        if (consumers != nullptr) {
            for (const CCanPdo* consumer : *consumers) {
                if (consumer == nullptr || consumer->Validate()) continue;
                ShowMessageTemplate(6296, MB_OK | MB_ICONEXCLAMATION);
                return FALSE;
            }
        }
        return TRUE;
    }

    if (!producer->Validate()) {
        ShowMessageTemplate(6296, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (consumers == nullptr || consumers->empty()) return TRUE;

    for (const CCanPdo* consumer : *consumers) {
        if (consumer == nullptr) continue;
        if (!consumer->Validate()) {
            ShowMessageTemplate(6296, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        if (consumer->GetDevice() == producer->GetDevice()) {
            ShowMessageTemplate(6297, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        if (consumer->GetMappedBits() != producer->GetMappedBits()) {
            ShowMessageTemplate(6298, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
        if (match && consumer->GetMappingSubNumber() != producer->GetMappingSubNumber()) {
            ShowMessageTemplate(6299, MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }

    // Parameters a consumer cannot change must already agree among the
    // consumers, or no common value can be written.
    for (WORD sub = 1; sub <= 5; ++sub) {
        std::vector<DWORD> fixed;
        for (const CCanPdo* consumer : *consumers) {
            if (consumer == nullptr) continue;
            const CObjDictNode* entry = consumer->GetCommEntry(sub);
            if (entry == nullptr || entry->IsWritable(FALSE)) continue;
            fixed.push_back(static_cast<DWORD>(consumer->GetDevice()->EvaluateValue(entry->GetValue(), sub == 1)));
        }
        if (fixed.size() < 2) continue;
        for (DWORD value : fixed) {
            if (value != fixed.back()) {
                ShowMessageById(6420);
                return FALSE;
            }
        }
    }
    return TRUE;
}

DWORD CCanOpen3Model::AllocateCobId(CCanPdo* producer, const std::list<CCanPdo*>* consumers, DWORD requested,
                                    int force29Bit) const
{
    std::vector<const CCanPdo*> members;
    if (producer != nullptr) members.push_back(producer);
    if (consumers != nullptr)
        for (const CCanPdo* consumer : *consumers)
            if (consumer != nullptr) members.push_back(consumer);

    bool has11 = false;
    bool has29 = false;
    for (const CCanPdo* pdo : members) {
        if (pdo->GetCobId() & CCanPdo::COBID_29BIT)
            has29 = true;
        else
            has11 = true;
    }
    bool mode29 = has29 && !has11;
    bool mixed = has11 == has29;
    if (force29Bit) {
        mode29 = true;
        mixed = false;
    }
    if (mixed) {
        ShowMessageById(30002);
        return 0;
    }

    // low <= identifier < high. Identifier 0 belongs to NMT and doubles as
    // the failure result, so it is never handed out.
    DWORD low = 1;
    DWORD high = mode29 ? kHigh29Bit : kHigh11Bit;

    // The search starts from the identifier bits: an unconnected PDO's COB-ID
    // carries bit 31, which says nothing about the identifier it wants.
    DWORD start = requested & kIdentifierMask;
    if (start == 0 && producer != nullptr) start = producer->GetCobId() & kIdentifierMask;
    if (start == 0 && consumers != nullptr) {
        for (const CCanPdo* consumer : *consumers) {
            if (consumer == nullptr) continue;
            start = consumer->GetCobId() & kIdentifierMask;
            if (start != 0) break;
        }
    }

    if (consumers != nullptr) {
        for (const CCanPdo* consumer : *consumers) {
            if (consumer == nullptr) continue;
            const DWORD lo = consumer->GetCobIdLowLimit() & kIdentifierMask;
            const DWORD hi = consumer->GetCobIdHighLimit() & kIdentifierMask;
            if (lo > low) low = lo;
            if (hi < high && hi > lo) high = hi;
        }
    }
    if (producer != nullptr) {
        const DWORD lo = producer->GetCobIdLowLimit() & kIdentifierMask;
        const DWORD hi = producer->GetCobIdHighLimit() & kIdentifierMask;
        if (lo > low) low = lo;
        if (hi < high && hi != 0) high = hi;
    }

    // A COB-ID the device does not let us write is the connection's COB-ID,
    // provided no other connection uses it.
    for (const CCanPdo* pdo : members) {
        if (IsWritableAccess(pdo->GetCobIdAccess())) continue;
        const DWORD fixed = pdo->GetCobId();
        if (IsCobIdFree(fixed, members)) return fixed;
        ShowMessageById(6307);
        return 0;
    }

    const DWORD value = FirstFreeIdentifier(start < low ? low : start, high, members);
    if (low <= value && value < high) return mode29 ? (value | CCanPdo::COBID_29BIT) : value;
    ShowMessageById(6308);
    return 0;
}

BOOL CCanOpen3Model::IsCobIdFree(DWORD cobId) const { return IsCobIdFree(cobId, {}); }

DWORD CCanOpen3Model::FirstFreeIdentifier(DWORD first, DWORD last, const std::vector<const CCanPdo*>& ignore) const
{
    // The identifiers in use are gathered once: asking the network for each
    // candidate in turn would walk every PDO once per identifier tried.
    std::unordered_set<DWORD> used;
    VisitUsedIdentifiers(*this, ignore, [&used](DWORD identifier) {
        used.insert(identifier);
        return false;
    });
    for (DWORD value = first; value <= last; ++value) {
        if (used.count(value & kIdentifierMask) == 0) return value;
        if (value == last) break;  // no wrap when last is the largest DWORD
    }
    return last + 1;
}

BOOL CCanOpen3Model::IsCobIdFree(DWORD cobId, const std::vector<const CCanPdo*>& ignore) const
{
    const DWORD wanted = cobId & kIdentifierMask;
    return !VisitUsedIdentifiers(*this, ignore, [wanted](DWORD identifier) { return identifier == wanted; });
}

// ---- disconnecting -------------------------------------------------------------

int CCanOpen3Model::DisconnectPdo(CCanPdo* pdo)
{
    if (pdo == nullptr) return 0;
    // Disconnecting empties partner lists, so the connection is taken first.
    std::list<CCanPdo*> partners;
    pdo->GetPartners(partners);
    partners.push_back(pdo);
    for (CCanPdo* member : partners) {
        member->Disconnect();
        AppUpdateViews(HINT_PDO_REEVALUATE, member);
        AppSendMessage(WM_PDO_CONNECTION_CHANGED, 0, AsParam(member));
    }
    GetLogView().AddMessageStrings(6419);
    return 1;
}

int CCanOpen3Model::DisconnectPdos(const std::vector<CCanPdo*>& pdos)
{
    int result = 1;
    for (CCanPdo* pdo : pdos)
        if (pdo != nullptr) result &= DisconnectPdo(pdo);
    return result;
}

// ---- objects -----------------------------------------------------------------

int CCanOpen3Model::ClassifyConnection(const PdoObjectConnection& connection) const
{
    if (connection.rxNodeId == connection.txNodeId) return 3;
    const CCanDevice* rxDevice = FindDevice(static_cast<int>(connection.rxNodeId));
    const CCanDevice* txDevice = FindDevice(static_cast<int>(connection.txNodeId));
    const WORD rxIndex = static_cast<WORD>(connection.rxPdoIndex);
    const WORD txIndex = static_cast<WORD>(connection.txPdoIndex);
    const CCanPdo* rxPdo = rxDevice ? rxDevice->FindPdo(rxIndex, 0) : nullptr;
    const CCanPdo* txPdo = txDevice ? txDevice->FindPdo(txIndex, 1) : nullptr;
    const CObjDictNode* rxObject = rxDevice ? rxDevice->FindNodeByKey(connection.rxObject) : nullptr;
    const CObjDictNode* txObject = txDevice ? txDevice->FindNodeByKey(connection.txObject) : nullptr;

    auto inUse = [](const CCanPdo* pdo) { return pdo != nullptr && (pdo->GetRawCobId() & CCanPdo::COBID_INVALID) == 0; };
    if (inUse(rxPdo) || inUse(txPdo)) return 1;
    if (rxPdo == nullptr || txPdo == nullptr) return 3;
    if (rxObject != nullptr && txObject != nullptr && rxObject->GetBitSize() == txObject->GetBitSize()) return 2;
    const bool rxMaster = rxDevice->IsNmtMaster() != FALSE;
    const bool txMaster = txDevice->IsNmtMaster() != FALSE;
    return rxMaster != txMaster ? 2 : 4;
}

BOOL CCanOpen3Model::AreObjectsConnected(const CCanPdo* pdoA, const CObjDictNode* objA, const CCanPdo* pdoB,
                                         const CObjDictNode* objB) const
{
    if (pdoA == nullptr || objA == nullptr || pdoB == nullptr || objB == nullptr) return FALSE;
    if (!pdoA->IsConnected() || !pdoB->IsConnected()) return FALSE;
    if (pdoA->GetCobId() != pdoB->GetCobId()) return FALSE;
    const DWORD posA = pdoA->FindMappingPosition(objA);
    const DWORD posB = pdoB->FindMappingPosition(objB);
    if (posA == posB) return TRUE;
    if (objA->GetBitSize() == objB->GetBitSize()) return FALSE;

    // Objects of different sizes are connected when they share data bytes.
    int bytes[8][2] = {};
    pdoA->CopyByteMap(bytes, 0);
    pdoB->CopyByteMap(bytes, 1);
    const int entryA = static_cast<int>(posA & 0xFFFFu);
    const int entryB = static_cast<int>(posB & 0xFFFFu);
    for (const auto& byte : bytes)
        if (byte[0] == entryA && byte[1] == entryB) return TRUE;
    return FALSE;
}

CCanPdo* CCanOpen3Model::CreatePartnerPdo(CObjDictNode* object, CCanDevice* device, CCanDevice* /*otherDevice*/,
                                          CCanPdo* otherPdo, CObjDictNode* /*otherObject*/)
{
    if (object == nullptr || device == nullptr || otherPdo == nullptr) return nullptr;
    if (!otherPdo->IsMappingWritable()) return nullptr;
    CCanPdo* pdo = device->FindFreePdo(otherPdo->IsTransmitPdo() ? 0 : 1);
    if (pdo == nullptr) return nullptr;
    // A PDO that cannot take the object is no partner for it.
    if (!pdo->AddMapping(object->GetKey())) return nullptr;
    return pdo;
}

int CCanOpen3Model::ConnectObjects(PdoObjectConnection& connection)
{
    CCanDevice* rxDevice = FindDevice(static_cast<int>(connection.rxNodeId));
    CCanDevice* txDevice = FindDevice(static_cast<int>(connection.txNodeId));
    if (rxDevice == nullptr || txDevice == nullptr) return 0;
    CObjDictNode* rxObject = rxDevice->FindNodeByKey(connection.rxObject);
    CObjDictNode* txObject = txDevice->FindNodeByKey(connection.txObject);
    if (rxObject == nullptr || txObject == nullptr) return 0;
    CCanPdo* txPdo = txDevice->FindPdo(static_cast<WORD>(connection.txPdoIndex), 1);
    CCanPdo* rxPdo = rxDevice->FindPdo(static_cast<WORD>(connection.rxPdoIndex), 0);

    if (rxDevice == txDevice) {
        ShowMessageById(6321);
        return 0;
    }

    const bool txConnected = txPdo != nullptr && txPdo->IsConnected();
    const bool rxConnected = rxPdo != nullptr && rxPdo->IsConnected();
    if (txConnected || rxConnected) {
        if (txPdo == nullptr || rxPdo == nullptr) return 0;
        if (txPdo->GetCobId() != rxPdo->GetCobId()) {
            ShowMessageById(6322);
            return 0;
        }
    }
    if (txConnected) return 1;

    auto writeBack = [&connection](const CCanPdo* tx, const CCanPdo* rx) {
        connection.txPdoIndex = tx->GetCommIndex();
        connection.rxPdoIndex = rx->GetCommIndex();
    };

    if (txPdo != nullptr && rxPdo != nullptr) {
        const MappingShape tx = ShapeOf(*txPdo, txObject);
        const MappingShape rx = ShapeOf(*rxPdo, rxObject);
        if (tx.entry == rx.entry && tx.otherBits == rx.otherBits) writeBack(txPdo, rxPdo);
        return 1;
    }
    if (txPdo != nullptr) {
        CCanPdo* partner = CreatePartnerPdo(rxObject, rxDevice, txDevice, txPdo, txObject);
        if (partner == nullptr) {
            ShowMessageById(6324, "Rx");
            return 0;
        }
        writeBack(txPdo, partner);
        return 1;
    }
    if (rxPdo != nullptr) {
        CCanPdo* partner = CreatePartnerPdo(txObject, txDevice, rxDevice, rxPdo, rxObject);
        if (partner == nullptr) {
            ShowMessageById(6324, "Tx");
            return 0;
        }
        writeBack(partner, rxPdo);
        return 1;
    }

    CCanPdo* freeTx = txDevice->FindFreePdo(1);
    CCanPdo* freeRx = rxDevice->FindFreePdo(0);
    if (freeTx == nullptr || freeRx == nullptr) {
        ShowMessageById(6324, "Tx or Rx");
        return 0;
    }
    // Both objects go in or neither does.
    const int txPosition = AddMappingAt(*freeTx, txObject->GetKey());
    if (txPosition == 0) return 0;
    if (AddMappingAt(*freeRx, rxObject->GetKey()) == 0) {
        UndoMapping(*freeTx, txPosition);
        return 0;
    }
    writeBack(freeTx, freeRx);
    return 1;
}

void CCanOpen3Model::AlignPdoMappings(const std::vector<CCanPdo*>& pdos)
{
    if (pdos.empty() || pdos[0] == nullptr) return;
    const CCanPdo* reference = pdos[0];
    for (const CCanPdo* pdo : pdos)
        if (pdo != nullptr && pdo->GetMappingSubNumber() > reference->GetMappingSubNumber()) reference = pdo;

    const int count = reference->GetMappingSubNumber();
    for (CCanPdo* pdo : pdos) {
        if (pdo == nullptr || pdo == reference) continue;
        if (pdo->GetMappingSubNumber() == count) continue;
        CCanDevice* device = pdo->GetDevice();
        if (device == nullptr || !device->GetDynamicChannelsSupported()) continue;
        const int access = pdo->IsTransmitPdo() ? ACCESS_RO : ACCESS_RWW;
        for (int j = 1; j <= count; ++j) {
            const CObjDictNode* object = reference->GetMappedObject(j);
            if (object == nullptr) continue;
            const ObjDictKey key = device->AddNetworkVariable(object->GetDataType(), access, object->GetParameterName());
            if (key == 0 || device->FindNodeByKey(key) == nullptr) continue;
            const DWORD value = device->MakeMappingEntry(KeyIndex(key), KeySubIndex(key));
            if ((pdo->GetMappingValue(j) >> 8) != (value >> 8)) pdo->SetMappingValue(j, value);
        }
    }
}
