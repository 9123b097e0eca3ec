// What one device contributes to the configuration export: the
// object-dictionary writes that bring it from its EDS defaults to the planned
// configuration, and its PLC block file.
#include <algorithm>
#include <new>

#include "Archive.h"
#include "BlockFile.h"
#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanTypes.h"
#include "ExportPorts.h"
#include "MessageBox.h"
#include "MessageTemplates.h"
#include "ObjDictNode.h"
#include "StringTable.h"

namespace {

constexpr DWORD kCobIdInvalid = 0x80000000u;  // bit 31: PDO not valid
constexpr DWORD kCobIdNoRtr = 0x40000000u;    // bit 30
constexpr UINT IDS_BLOCK_VERSION = 6294;
constexpr UINT IDS_NOT_ENOUGH_MEMORY = 6295;
constexpr int kDataTypeUnsigned8 = 5;
constexpr std::size_t kMaxBlockPayload = 65536;
constexpr DWORD kDefaultBaudRate = 1;  // 500 kbit/s, a new network's rate
const BYTE kSlavePayload[] = {0x11, 0x22, 0x33, 0x44};

bool IsCommIndex(WORD index) { return (index >= 0x1400 && index <= 0x15FF) || (index >= 0x1800 && index <= 0x19FF); }

bool IsMappingCountEntry(const CObjDictNode& entry)
{
    const WORD index = entry.GetIndex();
    return entry.GetSubIndex() == 0 && ((index >= 0x1600 && index <= 0x17FF) || (index >= 0x1A00 && index <= 0x1DFF));
}

struct ExportOptions {
    bool saveOnlyDifference = true;
    bool exportReadOnly = false;
    bool includeMappable = false;
    bool disableUnusedPdo = false;
};

ExportOptions OptionsOf(const CCanDevice& device)
{
    ExportOptions options;
    if (const auto* model = dynamic_cast<const CCanOpen3Model*>(device.GetNetworkModel())) {
        options.saveOnlyDifference = model->saveOnlyDifference != 0;
        options.exportReadOnly = model->exportReadOnly != 0;
        options.includeMappable = model->includeMappable != 0;
        options.disableUnusedPdo = model->disableUnusedPdo != 0;
    }
    return options;
}

// Index, sub-index, length, type and writability of the records an entry
// gives. A compound object or a mapping count is written as its one-byte
// number of entries.
CONS_ASCII RecordOf(const CObjDictNode& entry)
{
    CONS_ASCII record;
    record.index = entry.GetIndex();
    record.subIndex = static_cast<BYTE>(entry.GetSubIndex());
    if (entry.IsCompoundMain() || IsMappingCountEntry(entry)) {
        record.length = 1;
        record.dataType = kDataTypeUnsigned8;
        record.writable = entry.IsWritable(TRUE) ? 1 : 0;
    } else {
        // A type without a size (strings, domains) gives the widest length
        // the record can name.
        record.length = static_cast<BYTE>(std::max<int>(entry.GetBitSize(), 8) / 8);
        record.dataType = static_cast<DWORD>(entry.GetDataType());
        record.writable = entry.IsWritable(FALSE) ? 1 : 0;
    }
    return record;
}

bool HasCountValue(const CObjDictNode& entry) { return entry.IsCompoundMain() || IsMappingCountEntry(entry); }

DWORD EntryCount(const CObjDictNode& entry)
{
    return entry.GetSubNumber() > 0 ? static_cast<DWORD>(entry.GetSubNumber() - 1) : 0;
}

// The EDS default of an object's number of entries. An object whose sub 0
// was never described (a compact array, an EDS without the sub-0 section)
// has no default to restore: its present count stands for it.
DWORD NumberOfEntriesDefault(const CObjDictNode& entry)
{
    if (entry.GetSub0AccessType() == -1) return EntryCount(entry);
    return entry.GetSub0Default();
}

DWORD Evaluate(const CCanDevice& device, const std::string& text, bool pdoFlag)
{
    return static_cast<DWORD>(device.EvaluateValue(text, pdoFlag ? TRUE : FALSE));
}

// A COB-ID whose default forbids RTR keeps forbidding it.
DWORD WithDefaultRtr(const CCanDevice& device, const CObjDictNode& entry, DWORD value)
{
    if (!IsCommIndex(entry.GetIndex())) return value;
    const DWORD def = Evaluate(device, entry.GetDefaultValue(), true);
    if ((def & kCobIdNoRtr) != 0 && (value & kCobIdNoRtr) == 0) value |= kCobIdNoRtr;
    return value;
}

// The record of an entry with its current value (a count for compound
// objects and mapping counts).
CONS_ASCII PlainRecord(const CCanDevice& device, const CObjDictNode& entry)
{
    CONS_ASCII record = RecordOf(entry);
    if (HasCountValue(entry)) {
        record.valueLow = EntryCount(entry);
    } else {
        const DWORD value = Evaluate(device, entry.GetValue(), IsCommIndex(entry.GetIndex()));
        record.valueLow = WithDefaultRtr(device, entry, value);
    }
    return record;
}

}  // namespace

void CCanDevice::ExportEntry(const CObjDictNode& entry, std::list<CONS_ASCII>& records) const
{
    if (entry.IsNetVar()) return;
    const ExportOptions options = OptionsOf(*this);
    CONS_ASCII record = RecordOf(entry);
    if (record.writable == 0 && !options.exportReadOnly) return;

    const bool pdoFlag = IsCommIndex(entry.GetIndex());
    DWORD value = 0;
    DWORD def = 0;
    if (entry.IsCompoundMain() && !IsMappingCountEntry(entry)) {
        // The main entry of an array or record stands for its sub-index 0,
        // the number of entries; the object's own value texts are empty.
        value = EntryCount(entry);
        def = NumberOfEntriesDefault(entry);
    } else {
        value = Evaluate(*this, entry.GetValue(), pdoFlag);
        def = Evaluate(*this, entry.GetDefaultValue(), pdoFlag);
    }
    auto append = [&](DWORD v) {
        record.valueLow = v;
        records.push_back(record);
    };
    if (value != def) {
        // Without "only differences" the device first gets its default back.
        if (!options.saveOnlyDifference) append(def);
        append(value);
    } else {
        if (!options.saveOnlyDifference) append(value);
        // Module parameters are written even when they keep their default.
        if ((entry.GetFlags() & 0x08) != 0) append(value);
    }
}

int CCanDevice::ExportConfiguration(const std::string& projectPath, std::vector<BYTE>& stream, ExportFiles& files)
{
    stream.clear();
    const auto* model = dynamic_cast<const CCanOpen3Model*>(GetNetworkModel());
    const ExportOptions options = OptionsOf(*this);
    const CCanDevice* master = model != nullptr ? model->GetMasterDevice() : nullptr;
    const bool isMaster = master == this;

    try {
        // The entries the configuration may write, in key order (the
        // dictionary is ordered by key).
        std::vector<const CObjDictNode*> selected;
        for (const auto& [key, entry] : GetNodes()) {
            if (entry->GetBitSize() > 64 && entry->GetSubNumber() == 0) continue;
            if (!entry->IsConfigObject(isMaster ? TRUE : FALSE, master != nullptr ? TRUE : FALSE,
                                       options.includeMappable ? TRUE : FALSE))
                continue;
            if (entry->IsNetVar()) continue;
            selected.push_back(entry);
        }

        std::list<CONS_ASCII> records;
        auto keep = [&](const CONS_ASCII& record) {
            if (record.writable != 0 || options.exportReadOnly) records.push_back(record);
        };

        // Connected PDOs: a device accepts a new mapping only while the PDO
        // is invalid and its mapping count is 0, so the PDO is switched off,
        // remapped, given its parameters and switched on again.
        for (const CObjDictNode* entry : selected) {
            const WORD index = entry->GetIndex();
            if (!IsCommIndex(index)) continue;
            const CObjDictNode* cobIdEntry = FindNode(index, 1);
            if (cobIdEntry == nullptr) continue;
            const DWORD cobId = Evaluate(*this, cobIdEntry->GetValue(), true);
            if ((cobId & kCobIdInvalid) != 0 || cobId == 0) continue;

            CONS_ASCII off = PlainRecord(*this, *cobIdEntry);
            off.valueLow |= kCobIdInvalid;
            keep(off);
            const WORD mappingIndex = static_cast<WORD>(index + 0x200);
            if (const CObjDictNode* count = FindNode(mappingIndex, 0)) {
                CONS_ASCII cleared = PlainRecord(*this, *count);
                cleared.valueLow = 0;
                keep(cleared);
                for (int i = 1; i < count->GetSubNumber(); ++i) {
                    if (const CObjDictNode* mapping = FindNode(mappingIndex, static_cast<WORD>(i)))
                        ExportEntry(*mapping, records);
                }
                keep(PlainRecord(*this, *count));
            }
            if (const CObjDictNode* transmissionType = FindNode(index, 2)) keep(PlainRecord(*this, *transmissionType));
            if (index >= 0x1800) {
                if (const CObjDictNode* inhibit = FindNode(index, 3)) ExportEntry(*inhibit, records);
                if (const CObjDictNode* timer = FindNode(index, 5)) ExportEntry(*timer, records);
            }
            keep(PlainRecord(*this, *cobIdEntry));
        }

        // Everything outside the PDO parameters.
        for (const CObjDictNode* entry : selected) {
            const WORD index = entry->GetIndex();
            if (index < 0x1400 || index > 0x1C00) ExportEntry(*entry, records);
        }

        // Unused PDOs are switched off explicitly, whatever the device's
        // default. The dictionary keeps its value texts: the export writes
        // the evaluated number without changing the project.
        if (options.disableUnusedPdo) {
            for (const auto& [key, pdo] : GetPdoMap()) {
                if (pdo->IsConnected()) continue;
                const CObjDictNode* cobIdEntry = pdo->GetCommEntry(1);
                if (cobIdEntry == nullptr || !cobIdEntry->IsWritable(FALSE)) continue;
                CONS_ASCII off = RecordOf(*cobIdEntry);
                DWORD value = Evaluate(*this, cobIdEntry->GetValue(), true);
                if (value == 0) value = kCobIdInvalid;
                off.valueLow = WithDefaultRtr(*this, *cobIdEntry, value);
                records.push_back(off);
                if (pdo->IsMappingWritable()) {
                    if (const CObjDictNode* count = pdo->GetMappingEntry(0))
                        records.push_back(PlainRecord(*this, *count));
                }
            }
        }

        files.listing += FormatListingBlock(GetNodeId(), records);
        stream = BuildConfigStream(records, isMaster ? kMasterNodeByte : static_cast<BYTE>(GetNodeId()));
        if (!records.empty()) files.stream.insert(files.stream.end(), stream.begin(), stream.end());
    } catch (const std::bad_alloc&) {
        stream.clear();
        stream.shrink_to_fit();
        ShowMessageById(IDS_NOT_ENOUGH_MEMORY);
        return 0;
    }

    if (!isMaster && m_plc.Generate_WLD != 0 && WriteBlockFile(nullptr, 0, projectPath) == 0) files.failed = true;
    return static_cast<int>(stream.size());
}

int CCanDevice::WriteBlockFile(const BYTE* payload, int length, const std::string& projectPath)
{
    if (m_plc.Generate_WLD == 0) return 0;
    const auto* model = dynamic_cast<const CCanOpen3Model*>(GetNetworkModel());
    const bool master = model != nullptr && model->GetMasterDevice() == this;

    const std::string fileName = BlockFileName(projectPath, m_nodeId, master);
    m_plc.VectorPath = fileName;
    const std::string& version = LoadStringById(IDS_BLOCK_VERSION);
    m_plc.DeviceType = master ? 1 : 0;
    m_plc.Baudrate = static_cast<int>(model != nullptr ? model->GetBaudrate() : kDefaultBaudRate);

    std::vector<BYTE> image;
    try {
        BlockFileContent content;
        const int rxCount = m_deviceInfo.NrOfRXPDO;
        const int txCount = m_deviceInfo.NrOfTXPDO;
        content.partners.reserve(static_cast<std::size_t>(rxCount + txCount));
        for (int i = 0; i < rxCount; ++i) {
            const CCanPdo* pdo = FindPdo(static_cast<WORD>(0x1400 + i), 0);
            content.partners.push_back(static_cast<BYTE>(pdo != nullptr ? pdo->GetPartnerNodeId() : 0));
        }
        for (int i = 0; i < txCount; ++i) {
            const CCanPdo* pdo = FindPdo(static_cast<WORD>(0x1800 + i), 1);
            content.partners.push_back(static_cast<BYTE>(pdo != nullptr ? pdo->GetPartnerNodeId() : 0));
        }

        if (master) {
            // Lengths that do not fit the block's 16-bit fields would make a
            // block the controller misreads.
            const std::size_t size = length > 0 && payload != nullptr ? static_cast<std::size_t>(length) : 0;
            if (size > kMaxBlockPayload || !BlockLengthsFit(size, content.partners.size())) {
                AfxMessageBox("Too large dataset ", MB_ICONHAND | MB_OK);
                return 0;
            }
            content.payload.assign(payload, payload + size);
        } else {
            content.payload.assign(std::begin(kSlavePayload), std::end(kSlavePayload));
        }

        const LocalDateTime now = GetExportTime();
        content.master = master;
        content.nodeId = m_nodeId;
        content.baudRate = static_cast<DWORD>(m_plc.Baudrate);
        content.date = BlockDate(now);
        content.timeOfDayMs = BlockTimeOfDay(now);
        content.version = BlockVersionByte(version);
        content.name = BlockNameField(version);
        image = BuildBlockImage(m_plc, content);
    } catch (const std::bad_alloc&) {
        ShowMessageTemplate(IDS_NOT_ENOUGH_MEMORY, MB_ICONHAND | MB_OK);
        return 0;
    }

    try {
        WriteFileAtomically(fileName, image);
    } catch (const ArchiveError&) {
        AfxMessageBox("Can't open/create file " + fileName, MB_ICONHAND | MB_OK);
        return 0;
    }
    return 1;
}
