#include "DictionaryPage.h"

#include <cstdio>

#include "CanDevice.h"
#include "CanGroup.h"
#include "ObjDictNode.h"
#include "StringTable.h"

std::string FormatValue(int value, ValueFormat format)
{
    char text[32];
    switch (format) {
    case ValueFormat::Hex: std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value)); break;
    case ValueFormat::Oct: std::snprintf(text, sizeof text, "0%o", static_cast<unsigned>(value)); break;
    default: std::snprintf(text, sizeof text, "%i", value); break;
    }
    return text;
}

ValueFormat FormatFromText(const std::string& text)
{
    if (text == LoadStringById(6262)) return ValueFormat::Hex;
    if (text == LoadStringById(6263)) return ValueFormat::Oct;
    return ValueFormat::Dec;
}

std::vector<std::string> FormatTexts() { return {LoadStringById(6262), LoadStringById(6271), LoadStringById(6263)}; }

CObjDictNode* ItemEntry(const CCanDevice& device, DWORD itemValue)
{
    const WORD index = static_cast<WORD>(itemValue >> 16);
    const WORD sub = static_cast<WORD>(itemValue & 0xFFFFu);
    return device.FindNode(index, sub == 0xFFFF ? 0 : sub);
}

int GroupIndexOf(const std::vector<CCanGroup*>& groups, int groupId)
{
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i] != nullptr && groups[i]->GetId() == groupId) return static_cast<int>(i);
    return -1;
}

std::string GroupComboText(const CCanGroup* group)
{
    if (group == nullptr || group->GetName().empty()) return "Undefined";
    return group->GetName();
}

CObjDictNode* DictionaryPageState::CurrentEntry() const
{
    if (!m_hasCurrent || m_current.isRoot || m_device == nullptr) return nullptr;
    return ItemEntry(*m_device, m_current.value);
}

bool DictionaryPageState::Commit(const std::string& text, bool edited)
{
    bool wrote = false;
    if (editEnabled && edited) {
        if (CObjDictNode* entry = CurrentEntry()) {
            entry->SetValue(text);
            m_changed = true;
            wrote = true;
        }
    }
    editEnabled = false;
    return wrote;
}

void DictionaryPageState::Select(const DictPageItem& item)
{
    m_current = item;
    m_hasCurrent = true;
    description.clear();
    valueText.clear();
    changeEnabled = false;
    editEnabled = false;
    deleteEnabled = false;
    attributesEnabled = false;
    if (m_device == nullptr) return;

    if (item.isRoot) {
        char text[64];
        std::snprintf(text, sizeof text, "NodeID\t\t%d\nName\t\t", m_device->GetNodeId());
        description = text + m_device->GetProductName();
        return;
    }
    deleteEnabled = true;
    attributesEnabled = true;
    CObjDictNode* entry = ItemEntry(*m_device, item.value);
    if (entry == nullptr) return;

    const WORD index = static_cast<WORD>(item.value >> 16);
    if (!item.hasChildren) {
        const BOOL pdoFlag = (index >= 0x1400 && index <= 0x15FF) || (index >= 0x1800 && index <= 0x19FF);
        valueText = FormatValue(m_device->EvaluateValue(entry->GetValue(), pdoFlag), format);
        changeEnabled = true;
    }
    if (IsObjectItem(item.value)) {
        valueText = FormatValue(entry->GetMaxSubIndex(), format);
        changeEnabled = false;
        entry->GetDescription(description, TRUE);
    } else {
        entry->GetDescription(description, FALSE);
    }
}

void DictionaryPageState::Clear()
{
    m_current = {};
    m_hasCurrent = false;
    description.clear();
    valueText.clear();
    changeEnabled = editEnabled = deleteEnabled = attributesEnabled = false;
}

void DictionaryPageState::OnFormat(ValueFormat newFormat)
{
    format = newFormat;
    // An empty value (root, an object with members) stays empty rather than
    // turning into a zero that no entry holds.
    if (!valueText.empty() && m_device != nullptr)
        valueText = FormatValue(m_device->EvaluateValue(valueText, FALSE), format);
}
