// The default connection: every unconnected I/O PDO of a slave gets a
// partner PDO on the NMT master, filled with one network variable of the
// master per object of the slave PDO, and the pair is connected under the
// slave's own COB-ID.
#include <map>
#include <string>
#include <vector>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "DefaultConnectPort.h"
#include "MessageBox.h"
#include "MessageTemplates.h"
#include "ObjDictNode.h"
#include "PdoConnectRequest.h"

namespace {

// The index class of PDO mappings that carry no device-profile I/O object
// (outside 0x6000 to 0x65FF).
constexpr int kNoIoIndexClass = 5;

// Default communication parameters of a default connection.
constexpr WORD kDefaultInhibitTime = 255;
constexpr WORD kDefaultTransmissionType = 255;
constexpr WORD kDefaultEventTimer = 1;

// The wait cursor for as long as the connections are being made.
class WaitCursor {
public:
    explicit WaitCursor(IDefaultConnectPort* port) : port_(port)
    {
        if (port_ != nullptr) port_->SetWaitCursor(true);
    }
    ~WaitCursor()
    {
        if (port_ != nullptr) port_->SetWaitCursor(false);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    IDefaultConnectPort* port_;
};

// Every entry of a device's dictionary with its value text, so that a pair
// whose connection is refused leaves the dictionary exactly as it was: no
// network variable, no mapping entry, no rewritten value behind.
class DictionarySnapshot {
public:
    explicit DictionarySnapshot(CCanDevice& device) : device_(device), dictChanged_(device.GetDictChanged())
    {
        for (const auto& [key, entry] : device.GetNodes()) values_.emplace(key, entry->GetValue());
    }

    void Restore()
    {
        std::vector<ObjDictKey> added;
        for (const auto& [key, entry] : device_.GetNodes())
            if (values_.count(key) == 0) added.push_back(key);
        // Backwards, so that sub-entries go before the object holding them.
        for (auto it = added.rbegin(); it != added.rend(); ++it) device_.RemoveNode(*it, TRUE);
        for (const auto& [key, value] : values_) {
            CObjDictNode* entry = device_.FindNodeByKey(key);
            if (entry != nullptr && entry->GetValue() != value) entry->SetValue(value);
        }
        device_.SetDictChanged(dictChanged_);
    }

private:
    CCanDevice& device_;
    int dictChanged_;
    std::map<ObjDictKey, std::string> values_;
};

}  // namespace

int CCanOpen3Model::DefaultConnect(CCanDevice* master, CCanDevice* slave)
{
    if (master == nullptr || slave == nullptr) return 0;

    DefaultConnectSettings settings;
    settings.prefix = "N" + std::to_string(slave->GetNodeId()) + "_";
    settings.freeUnusedNetVars = 1;
    settings.fixDefaultPdos = 1;
    settings.useActualValue = 1;
    IDefaultConnectPort* port = GetDefaultConnectPort();
    if (port == nullptr || port->ShowSettingsDialog(settings) != IDOK) return 0;

    // Receive PDOs (0x1400..) come before transmit PDOs (0x1800..).
    std::vector<CCanPdo*> pdos;
    slave->GetPdos(pdos, 1, TRUE);
    slave->GetPdos(pdos, 0, FALSE);
    std::map<WORD, CCanPdo*> byIndex;
    for (CCanPdo* pdo : pdos) byIndex.emplace(pdo->GetCommIndex(), pdo);

    WaitCursor wait(port);
    for (const auto& [index, slavePdo] : byIndex) {
        if (slavePdo->GetFirstMappedIndexClass() == kNoIoIndexClass || slavePdo->GetMappingValue(1) == 0 ||
            slavePdo->IsConnected())
            continue;

        const bool slaveTransmits = slavePdo->IsTransmitPdo() != FALSE;
        CCanPdo* masterPdo = master->FindUnconnectedPdo(slaveTransmits ? 0 : 1);
        if (masterPdo == nullptr) {
            ShowMessageById(6421);
            return 0;
        }

        DictionarySnapshot masterBefore(*master);
        DictionarySnapshot slaveBefore(*slave);
        // The rollback of a refused connection puts these states back.
        masterPdo->Backup();
        slavePdo->Backup();

        for (int k = 1; k <= 0xFE && slavePdo->GetMappingValue(k) != 0; ++k) {
            const CObjDictNode* object = slavePdo->GetMappedObject(k);
            if (object == nullptr) continue;
            // What the slave only reads out, the master's variable receives.
            const int access = object->GetAccessType() == ACCESS_RO ? ACCESS_RWW : ACCESS_RO;
            const ObjDictKey variable = master->AddNetworkVariable(
                object->GetDataType(), access, settings.prefix + object->GetParameterName() + settings.suffix);
            if (variable != 0) masterPdo->AddMapping(variable);
        }

        PdoConnectRequest request;
        request.cobId = slavePdo->GetCobId();
        request.inhibitTime = kDefaultInhibitTime;
        request.transmissionType = kDefaultTransmissionType;
        request.eventTimer = kDefaultEventTimer;
        request.force29Bit = 0;
        if (slaveTransmits)
            request.pdos = {slavePdo, masterPdo};
        else
            request.pdos = {masterPdo, slavePdo};

        if (ConnectPdos(request, 1)) {
            masterPdo->ClearBackup();
            slavePdo->ClearBackup();
            master->SetDefaultConnected(1);
            slave->SetDefaultConnected(1);
        } else {
            masterBefore.Restore();
            slaveBefore.Restore();
            masterPdo->BuildByteMap();
            slavePdo->BuildByteMap();
        }
    }
    return 0;
}

int CCanOpen3Model::RemoveDefaultConnection(CCanDevice* /*master*/, CCanDevice* slave)
{
    if (slave == nullptr) return 0;
    std::vector<CCanPdo*> pdos;
    for (const auto& [key, pdo] : slave->GetPdoMap()) pdos.push_back(pdo.get());
    for (CCanPdo* pdo : pdos) DisconnectPdo(pdo);
    slave->SetDefaultConnected(0);
    return 0;
}
