/*
 * Edits the list of modules linked into a device's object dictionary and moves each module's
 * objects in and out of that dictionary; it also packs module parameter bytes for an external
 * configuration dialog. ModuleListEditor keeps working rows (m_linked) next to the device's
 * ModuleParamList. Add and Remove change only the rows and m_removed, and nothing reaches the
 * dictionary until Apply. Apply detaches every module's objects, frees those of removed modules
 * and drops PDO mappings to them, rebuilds the list in row order and lets Renumber put the objects
 * back under new slot numbers. ConfigureModule applies first, so the slot it builds its key from
 * matches the one Renumber gave.
 */
#include "DeviceModules.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>
#include <set>

#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanTypes.h"

namespace {

// Highest sub-index that sub-extended copies may take; it also caps how many copies one module
// object produces.
constexpr WORD kMaxSubExtended = 126;

// Keeps the dictionary's import flag set while module objects move in and
// out: the read-only rule of an object's sub-index 0 guards the user's edits,
// not the objects the EDS itself describes.
class ImportScope {
public:
    // The previous flag is saved here and restored in the destructor, so it comes back however the
    // enclosing block is left.
    explicit ImportScope(CCanDevice& device) : m_device(device), m_previous(device.GetImportFlag())
    {
        m_device.SetImportFlag(1);
    }
    ~ImportScope() { m_device.SetImportFlag(m_previous); }

private:
    CCanDevice& m_device;
    DWORD m_previous;
};

WORD FirstFreeSubIndex(const CCanDevice& device, WORD index)
{
    // Returns the lowest sub-index from 1 to 126 with no entry at index, or 0 when all are taken,
    // which Renumber treats as no room.
    for (WORD sub = 1; sub <= kMaxSubExtended; ++sub)
        if (device.FindNode(index, sub) == nullptr) return sub;
    return 0;
}

std::string SubExtName(const std::string& product, int counter, int n)
{
    char text[32];
    // For example product "DI8", counter 2 and n 3 give "DI8_2_3"; 32 bytes hold "_" plus two ints
    // of any value.
    std::snprintf(text, sizeof text, "_%d_%d", counter, n);
    return product + text;
}

}  // namespace

ModuleListEditor::ModuleListEditor(CCanDevice& device) : m_device(device)
{
    ModuleParamList& list = m_device.GetModuleParams();
    // Each existing list entry becomes a row that is already applied and points back at its entry.
    // The low 16 bits of the entry key are the module number; a number no longer in the device
    // leaves row.module empty.
    for (auto it = list.begin(); it != list.end(); ++it) {
        LinkedModule row;
        row.number = static_cast<WORD>(it->first & 0xFFFF);
        if (const CCanModule* module = DeviceModule(row.number)) {
            row.module = std::make_unique<CCanModule>(*module);
            // The slot shown to the user counts from 1, while the slot in the entry key counts
            // from 0.
            row.module->SetSlot(static_cast<WORD>(m_linked.size() + 1));
        }
        row.applied = true;
        row.entry = it;
        row.linked = IsLinked(m_device, *it);
        m_linked.push_back(std::move(row));
    }
}

const CCanModule* ModuleListEditor::DeviceModule(WORD number) const
{
    const auto found = m_device.GetModules().find(number);
    return found != m_device.GetModules().end() ? found->second.get() : nullptr;
}

std::vector<const CCanModule*> ModuleListEditor::AvailableModules() const
{
    std::vector<const CCanModule*> modules;
    for (const auto& [number, module] : m_device.GetModules()) modules.push_back(module.get());
    // stable_sort keeps map order among modules with equal module numbers.
    std::stable_sort(modules.begin(), modules.end(),
                     [](const CCanModule* a, const CCanModule* b) { return a->GetModuleNo() < b->GetModuleNo(); });
    return modules;
}

void ModuleListEditor::Add(WORD number, int position)
{
    const CCanModule* module = DeviceModule(number);
    if (module == nullptr) return;
    LinkedModule row;
    row.module = std::make_unique<CCanModule>(*module);
    row.number = number;
    // A position outside the rows, such as -1, appends at the end. The new row is not applied and
    // has no entry until Apply.
    const auto at = position >= 0 && position < static_cast<int>(m_linked.size()) ? m_linked.begin() + position
                                                                                   : m_linked.end();
    m_linked.insert(at, std::move(row));
}

ModuleListEditor::RemoveResult ModuleListEditor::Remove(int position)
{
    if (position < 0 || position >= static_cast<int>(m_linked.size())) return RemoveResult::Refused;
    LinkedModule& row = m_linked[position];
    // An applied row whose objects are mapped is refused. An unapplied row is simply dropped,
    // since nothing of it is in the dictionary yet, while an applied one leaves its list iterator
    // in m_removed for Apply.
    if (row.applied) {
        if (row.linked) return RemoveResult::Refused;
        m_removed.push_back(row.entry);
    }
    m_linked.erase(m_linked.begin() + position);
    return RemoveResult::Removed;
}

bool ModuleListEditor::IsLinked(const CCanDevice& device, const ModuleParamEntry& entry)
{
    // Looked up by key: the entries are not part of the project record, so
    // after a project is read only the keys tell which objects are the
    // module's.
    auto mapped = [&](ObjDictKey key) {
        // An object counts as mapped when its entry has a non-zero mapping COB-ID. Fixed objects
        // with savedName set only renamed an entry of the device and are skipped.
        const CObjDictNode* node = device.FindNodeByKey(key);
        return node != nullptr && node->GetMappingCobId() != 0;
    };
    for (const auto& [key, info] : entry.second.fixedParams)
        if (info.savedName.empty() && mapped(key)) return true;
    for (const auto& [objectKey, pairs] : entry.second.subExtParams)
        for (const auto& [key, node] : pairs)
            if (mapped(key)) return true;
    return false;
}

void ModuleListEditor::Detach(ModuleParamEntry& entry)
{
    // A fixed object either leaves the dictionary and is held in info.entry until Renumber or
    // DeleteDetached, or, when it renamed an entry of the device, swaps names back. The device
    // entry then regains its own name, and savedName holds the module's name for the next attach.
    for (auto& [key, info] : entry.second.fixedParams) {
        info.entry = nullptr;
        CObjDictNode* node = m_device.FindNodeByKey(key);
        if (node == nullptr) continue;
        if (info.savedName.empty()) {
            // An entry the dictionary refuses to give up stays where it is
            // and is never touched again.
            if (m_device.RemoveNode(key, FALSE)) info.entry = node;
        } else {
            std::string own = info.savedName;
            info.savedName = node->GetParameterName();
            node->SetParameterName(own);
        }
    }
    for (auto& [objectKey, pairs] : entry.second.subExtParams) {
        for (auto& [key, node] : pairs) {
            // Each pointer is cleared first, so a key no longer found or an entry the dictionary
            // keeps leaves nullptr, and Renumber then drops that pair.
            node = nullptr;
            CObjDictNode* held = m_device.FindNodeByKey(key);
            if (held != nullptr && m_device.RemoveNode(key, FALSE)) node = held;
        }
    }
}

void ModuleListEditor::DeleteDetached(ModuleParamEntry& entry)
{
    for (auto& [key, info] : entry.second.fixedParams) {
        // Only pointers that Detach got back from the dictionary are set here, so these deletes
        // free nodes no longer held by the device; deleting nullptr does nothing.
        delete info.entry;
        info.entry = nullptr;
    }
    for (auto& [objectKey, pairs] : entry.second.subExtParams) {
        for (auto& [key, node] : pairs) {
            delete node;
            node = nullptr;
        }
    }
}

void ModuleListEditor::RemoveMappingsOf(const std::vector<ObjDictKey>& keys)
{
    if (keys.empty()) return;
    const std::set<ObjDictKey> gone(keys.begin(), keys.end());
    for (const auto& [pdoKey, pdo] : m_device.GetPdoMap()) {
        // The mapping object sits 0x200 above the key's low word, e.g. 0x1800 gives 0x1A00. Each
        // of its sub-indices 1..64 holds the mapped index in the top 16 bits and its sub-index in
        // bits 8..15.
        const WORD mappingIndex = static_cast<WORD>((pdoKey & 0xFFFFu) + 0x200);
        for (WORD sub = 1; sub <= 64; ++sub) {
            const CObjDictNode* mapping = m_device.FindNode(mappingIndex, sub);
            if (mapping == nullptr) continue;
            const DWORD value = ParseNumber(mapping->GetValue());
            const ObjDictKey mapped = MakeObjDictKey(static_cast<WORD>(value >> 16), static_cast<WORD>((value >> 8) & 0xFF));
            if (gone.count(mapped) != 0) m_device.RemoveNode(MakeObjDictKey(mappingIndex, sub), TRUE);
        }
    }
}

void ModuleListEditor::Renumber()
{
    // Sub-extended objects are counted per object key across all modules, so the second module
    // bringing the same object gets counter 2 in its names.
    std::map<DWORD, int> subExtCounters;
    DWORD slot = 0;
    for (auto& [moduleKey, params] : m_device.GetModuleParams()) {
        const WORD number = static_cast<WORD>(moduleKey & 0xFFFF);
        // The slot, counted from 0 in list order, replaces the high word of the key, so the keys
        // follow the order Apply has just built.
        moduleKey = (slot++ << 16) | number;
        const CCanModule* module = DeviceModule(number);

        for (auto& [key, info] : params.fixedParams) {
            if (!info.savedName.empty()) {
                // The attach side of the swap in Detach: the device entry takes the module's name,
                // and savedName keeps the entry's own name.
                if (CObjDictNode* node = m_device.FindNodeByKey(key)) {
                    std::string own = node->GetParameterName();
                    node->SetParameterName(info.savedName);
                    info.savedName = own;
                    node->SetModuleParamFlag();
                }
            } else {
                // info.entry holds the node Detach took out or the copy Apply made. It is handed
                // to AddNode and then cleared in every case, so no pointer to it outlives this
                // call.
                CObjDictNode* add = info.entry;
                if (add == nullptr && module != nullptr && m_device.FindNodeByKey(key) == nullptr) {
                    // Another module that brought the same object took it
                    // along when it was unlinked.
                    const auto found = module->GetFixedObjects().find(key);
                    if (found != module->GetFixedObjects().end()) add = new CObjDictNode(*found->second, 0);
                }
                if (add != nullptr) {
                    add->SetModuleParamFlag();
                    m_device.AddNode(add);  // a refused entry is freed by the dictionary
                }
            }
            info.entry = nullptr;
        }

        for (auto& [objectKey, pairs] : params.subExtParams) {
            // The counter goes into the names of this module's copies, with n numbering the copies
            // from 1.
            const int counter = ++subExtCounters[objectKey];
            const std::string product = module != nullptr ? module->GetProductName() : std::string();
            const WORD index = KeyIndex(objectKey);
            int n = 0;
            for (auto it = pairs.begin(); it != pairs.end();) {
                CObjDictNode* node = it->second;
                it->second = nullptr;
                // A pair with no node, or with no free sub-index from 1 to 126, is deleted and
                // erased. Copies take the lowest free sub-indices in turn.
                const WORD sub = node != nullptr ? FirstFreeSubIndex(m_device, index) : 0;
                if (sub == 0) {
                    delete node;
                    it = pairs.erase(it);
                    continue;
                }
                node->SetParameterName(SubExtName(product, counter, ++n));
                node->SetIndex(index);
                node->SetSubIndex(sub);
                // When AddNode refuses, the pair is erased and the node is not deleted here.
                if (!m_device.AddNode(node)) {
                    it = pairs.erase(it);
                    continue;
                }
                // The pair key records the final index and sub-index, so that IsLinked, Detach and
                // RemoveMappingsOf find the copy again.
                it->first = MakeObjDictKey(index, sub);
                ++it;
            }
        }
    }
}

void ModuleListEditor::Apply()
{
    ModuleParamList& list = m_device.GetModuleParams();
    {
        ImportScope scope(m_device);
        // Every module lets go of its objects, the last one first, so that
        // modules that renamed the same entry hand its names back in order.
        for (auto it = list.rbegin(); it != list.rend(); ++it) Detach(*it);

        ModuleParamList removed;
        // splice moves the removed entries out of the list without copying, so the iterators kept
        // in m_removed stay valid through this step.
        for (auto it : m_removed) removed.splice(removed.end(), list, it);
        m_removed.clear();
        std::vector<ObjDictKey> removedKeys;
        for (ModuleParamEntry& entry : removed) {
            // Only objects the module itself added are collected; entries it merely renamed stay
            // in the dictionary, and so do their mappings.
            for (const auto& [key, info] : entry.second.fixedParams)
                if (info.savedName.empty()) removedKeys.push_back(key);
            for (const auto& [objectKey, pairs] : entry.second.subExtParams)
                for (const auto& [key, node] : pairs) removedKeys.push_back(key);
            DeleteDetached(entry);
        }
        // No PDO may go on mapping an object that left the dictionary.
        RemoveMappingsOf(removedKeys);

        ModuleParamList ordered;
        for (LinkedModule& row : m_linked) {
            if (row.applied) {
                // An applied row moves its existing entry into row order; the iterator kept in the
                // row stays valid across the splice.
                ordered.splice(ordered.end(), list, row.entry);
                continue;
            }
            ModuleParamEntry entry;
            entry.first = row.number;
            for (const auto& [key, object] : row.module->GetFixedObjects()) {
                object->SetModuleParamFlag();
                FixedParamInfo info;
                if (m_device.FindNodeByKey(key) != nullptr) {
                    // Over an entry of the device: it takes the module's
                    // name when the module is attached below.
                    info.savedName = object->GetParameterName();
                } else {
                    // A fixed object new to the device gets its own copy, which Renumber adds.
                    info.entry = new CObjDictNode(*object, 0);
                }
                entry.second.fixedParams.emplace_back(key, std::move(info));
            }
            for (const auto& [key, object] : row.module->GetSubExtends()) {
                SubExtParam param{key, {}};
                // An object asks for GetCount copies, capped at 126. Each copy starts nameless at
                // the object's index and gets its sub-index and name in Renumber.
                const DWORD count = std::min<DWORD>(object->GetCount(), kMaxSubExtended);
                for (DWORD c = 0; c < count; ++c) {
                    auto* copy = new CObjDictNode(*object, 0);
                    copy->SetParameterName(std::string());
                    copy->SetIndex(KeyIndex(key));
                    param.second.emplace_back(key, copy);
                }
                entry.second.subExtParams.push_back(std::move(param));
            }
            ordered.push_back(std::move(entry));
            row.entry = std::prev(ordered.end());
            row.applied = true;
        }
        // Any entries still left in list are appended after the ordered ones, and the swap makes
        // the rebuilt list the device's.
        ordered.splice(ordered.end(), list);
        list.swap(ordered);

        Renumber();
    }
    // After the dictionary change the pins are refreshed, and each row's slot and linked state are
    // recomputed so that Remove sees the current mappings.
    m_device.SetDictChanged(1);
    m_device.UpdateTxPins();
    m_device.UpdateRxPins();
    for (size_t i = 0; i < m_linked.size(); ++i) {
        LinkedModule& row = m_linked[i];
        if (row.module) row.module->SetSlot(static_cast<WORD>(i + 1));
        row.linked = IsLinked(m_device, *row.entry);
    }
}

bool ModuleListEditor::IsConfigurable(int position) const
{
    if (position < 0 || position >= static_cast<int>(m_linked.size())) return false;
    const CCanModule* module = m_linked[position].module.get();
    if (module == nullptr) return false;
    // A module is configurable when one of its fixed or sub-extended objects has the key named as
    // the parameter entry in the device's GSD info.
    const DWORD key = m_device.GetGsdInfo().GetPrmEntryKey();
    return module->GetFixedObjects().count(key) != 0 || module->GetSubExtends().count(key) != 0;
}

std::string ModuleListEditor::Description(WORD number) const
{
    std::string text;
    if (const CCanModule* module = DeviceModule(number)) {
        // Each comment line ends with CR LF; an unknown module number gives empty text.
        for (const auto& [line, comment] : module->GetComments()) text += comment + "\r\n";
    }
    return text;
}

// ---- module parameter bytes -------------------------------------------------

std::string ModuleDescriptionPath(const std::string& edsPath, const std::string& gsdFileName,
                                  const std::string& language)
{
    // Both separators are accepted. Example: "C:\eds\dev.eds", "..\x\mod" and "German" give
    // "C:\eds\mod.gsd"; any other language gives ".gse", and an EDS path without a separator gives
    // a bare file name.
    const size_t slash = edsPath.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? std::string() : edsPath.substr(0, slash + 1);
    // The name comes from the EDS file: only its base name is used, so it
    // cannot lead out of the EDS file's folder.
    const size_t nameSlash = gsdFileName.find_last_of("\\/");
    const std::string base = nameSlash == std::string::npos ? gsdFileName : gsdFileName.substr(nameSlash + 1);
    return folder + base + "." + (language == "German" ? "gsd" : "gse");
}

std::vector<std::uint8_t> PackParams(const std::vector<DWORD>& values, int length,
                                     const std::vector<std::uint8_t>& defaults)
{
    // The first two bytes of the module data are not part of the buffer: defaults are copied from
    // byte 2 on, then each value overwrites four bytes little-endian. With length 7 and one value
    // 0x11223344 the buffer is 44 33 22 11 followed by default byte 6; bytes past the end are cut
    // off.
    if (length <= 2) return {};
    std::vector<std::uint8_t> buffer(static_cast<size_t>(length - 2), 0);
    for (size_t i = 0; i < buffer.size() && i + 2 < defaults.size(); ++i) buffer[i] = defaults[i + 2];
    for (size_t p = 0; p < values.size(); ++p) {
        for (size_t b = 0; b < 4; ++b) {
            const size_t at = 4 * p + b;
            if (at >= buffer.size()) return buffer;
            buffer[at] = static_cast<std::uint8_t>((values[p] >> (8 * b)) & 0xFF);
        }
    }
    return buffer;
}

std::vector<DWORD> UnpackParams(const std::vector<std::uint8_t>& d, int offset)
{
    std::vector<DWORD> values;
    // Values are read little-endian starting at byte 2, and offset decides only how many bytes
    // count. With 9 bytes and offset 2, rest is 7: one whole value from bytes 2..5 and a partial
    // one from bytes 6..8.
    if (offset < 2 || offset > static_cast<int>(d.size())) return values;
    const size_t rest = d.size() - static_cast<size_t>(offset);
    const size_t whole = rest / 4;
    for (size_t i = 0; i < whole; ++i) {
        values.push_back(static_cast<DWORD>(d[4 * i + 2]) | static_cast<DWORD>(d[4 * i + 3]) << 8 |
                         static_cast<DWORD>(d[4 * i + 4]) << 16 | static_cast<DWORD>(d[4 * i + 5]) << 24);
    }
    if (rest % 4 != 0) {
        DWORD value = 0;
        for (size_t b = 4 * whole + 2, shift = 0; b <= rest + 1; ++b, shift += 8) value |= static_cast<DWORD>(d[b]) << shift;
        values.push_back(value);
    }
    return values;
}

void ConfigureModule(ModuleListEditor& editor, int position, const ConfigurePorts& ports)
{
    CCanDevice& device = editor.GetDevice();
    // Apply first commits pending row edits, so the slot used for moduleKey below matches the keys
    // Renumber wrote.
    editor.Apply();
    if (position < 0 || position >= static_cast<int>(editor.Linked().size())) return;
    const LinkedModule& row = editor.Linked()[position];
    if (!row.module || ports.library == nullptr) return;

    const GsdInfo gsd = device.GetGsdInfo();
    const CCanOpen3Model* model = device.GetModel();
    const std::string language = model != nullptr ? model->language : std::string();
    std::string path = ModuleDescriptionPath(device.GetEdsPath(), gsd.GSDFileName, language);
    // When the description file cannot be opened, the user may pick another; an empty choice or
    // the same path ends without configuring.
    if (!ports.canOpen || !ports.canOpen(path)) {
        const std::string chosen = ports.askFile ? ports.askFile(path, language == "German" ? ".gsd" : ".gse")
                                                 : std::string();
        if (chosen.empty() || chosen == path) return;
        path = chosen;
    }

    std::unique_ptr<IModuleLibraryModel> library = ports.library->Open(path);
    if (!library) return;
    const std::string& name = row.module->GetProductName();
    const std::vector<std::uint8_t> defaults = library->GetModuleData(name);
    const int length = static_cast<int>(defaults.size());
    if (length == 0) return;

    // The key is built the way Renumber builds it: slot from 0 in the high word, module number in
    // the low word.
    const DWORD moduleKey = (static_cast<DWORD>(position) << 16) | row.number;
    std::list<CObjDictNode*> found;
    device.CollectModulePrmNodes(moduleKey, found);
    std::vector<CObjDictNode*> nodes(found.begin(), found.end());
    // Nodes are sorted by key, so the n-th value of the packed and unpacked buffers belongs to the
    // n-th node in key order.
    std::sort(nodes.begin(), nodes.end(),
              [](const CObjDictNode* a, const CObjDictNode* b) { return a->GetKey() < b->GetKey(); });

    // Current values are sent only when some parameter was modified; otherwise the dialog opens on
    // the library's data.
    if (length > 2 && device.HasModifiedModulePrms(moduleKey)) {
        std::vector<DWORD> values;
        for (const CObjDictNode* node : nodes) values.push_back(ParseNumber(node->GetValue()));
        try {
            library->SetActualValues(name, PackParams(values, length, defaults));
        } catch (const std::bad_alloc&) {
            if (ports.message) ports.message("Not enough memory");
            return;
        }
    }

    // A zero return ends without writing back. Otherwise each unpacked value goes to the node at
    // the same position and marks it modified, and extra values or nodes are ignored.
    if (library->OpenConfigDlg(name) == 0) return;
    const std::vector<std::uint8_t> edited = library->GetModuleData(name);
    if (edited.empty()) return;
    const std::vector<DWORD> values = UnpackParams(edited, gsd.PrmOffset);
    for (size_t i = 0; i < values.size() && i < nodes.size(); ++i) {
        nodes[i]->SetIntValue(values[i]);
        nodes[i]->SetModified(1);
    }
}
