#include "ModuleParamEditor.h"

#include <algorithm>
#include <cstdio>

#include "CanTypes.h"
#include "GsdText.h"
#include "Module.h"
#include "ParamText.h"

namespace {

// Whether the bytes can hold value: anything else would be cut when written.
bool FitsType(const CParameter& param, std::uint32_t value)
{
    const std::int64_t number = param.IsUnsignedType() ? static_cast<std::int64_t>(value)
                                                       : static_cast<std::int64_t>(static_cast<std::int32_t>(value));
    const ParamValueRange fits = TypeRangeOf(param);
    return number >= fits.min && number <= fits.max;
}

std::string LimitMessage(const CParameter& param)
{
    return lintaro::FormatText("Value for pafameter \"%s\" excided parameter limits", param.GetName());
}

}  // namespace

ModuleParamEditor::ModuleParamEditor(CModule& module) : module_(module)
{
    rowCount_ = static_cast<int>(module.GetRefTable().GetCount());
    for (int k = 2; k <= rowCount_; ++k) {
        ModuleParamRow row;
        row.ref = k;
        const CParameter* param = module.GetParameter(k);
        row.defined = param != nullptr;
        if (!param) {
            rows_.push_back(std::move(row));
            continue;
        }
        row.name = module.GetParamName(k);
        row.value = module.GetParamValue(k);
        if (const CParamText* list = module.GetParamText(k)) {
            row.hasList = true;
            std::vector<std::pair<std::uint32_t, std::string>> texts;
            list->GetTexts().ForEach([&](std::uint32_t index, const std::string& text) {
                texts.emplace_back(index, text);
                return true;
            });
            std::sort(texts.begin(), texts.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [index, text] : texts) {
                row.choiceIndices.push_back(index);
                row.choices.push_back(text);
            }
            // The text of the value, else the one with the lowest index.
            if (!texts.empty()) row.selected = 0;
            for (std::size_t i = 0; i < texts.size(); ++i)
                if (texts[i].first == static_cast<std::uint32_t>(row.value)) row.selected = static_cast<int>(i);
        } else {
            row.text = FormatValue(param->GetType(), row.value);
        }
        rows_.push_back(std::move(row));
    }
}

std::string ModuleParamEditor::FormatValue(MOD_DATA_TYPE type, int value)
{
    char buffer[32];
    const auto bits = static_cast<std::uint32_t>(value);
    switch (type) {
    case MOD_BIT:
    case MOD_BITAREA:
    case MOD_UNSIGNED8: std::snprintf(buffer, sizeof buffer, "%u", bits & 0xFFu); break;
    case MOD_SIGNED8: std::snprintf(buffer, sizeof buffer, "%i", static_cast<int>(static_cast<std::int8_t>(bits & 0xFFu))); break;
    case MOD_UNSIGNED16: std::snprintf(buffer, sizeof buffer, "%u", bits & 0xFFFFu); break;
    case MOD_SIGNED16: std::snprintf(buffer, sizeof buffer, "%i", static_cast<int>(static_cast<std::int16_t>(bits & 0xFFFFu))); break;
    case MOD_UNSIGNED32: std::snprintf(buffer, sizeof buffer, "%u", bits); break;
    default: std::snprintf(buffer, sizeof buffer, "%i", value); break;
    }
    return buffer;
}

bool ModuleParamEditor::WithinLimits(const CParameter& param, std::uint32_t value)
{
    if (!FitsType(param, value)) return false;
    const std::vector<int>& allowed = param.GetAllowedValues();
    if (!allowed.empty() && std::none_of(allowed.begin(), allowed.end(), [&](int a) {
            return static_cast<std::uint32_t>(a) == value;
        }))
        return false;
    if (!param.HasLimits()) return true;
    if (param.IsUnsignedType()) {
        const auto max = static_cast<std::uint32_t>(param.GetMax());
        const auto min = static_cast<std::uint32_t>(param.GetMin());
        return value <= max && value >= min;
    }
    const auto v = static_cast<std::int32_t>(value);
    return v <= param.GetMax() && v >= param.GetMin();
}

bool ModuleParamEditor::Apply(const std::vector<std::string>& cellTexts, std::string& message)
{
    // Every value is checked before any is taken, so a refused OK leaves the
    // definitions and the bytes as they were.
    std::vector<int> values(rows_.size(), 0);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const ModuleParamRow& row = rows_[i];
        if (!row.defined) continue;
        const std::string cell = i < cellTexts.size() ? cellTexts[i] : std::string();
        CParameter* param = module_.GetParameter(row.ref);
        if (row.hasList) {
            // The text that equals the cell; of equal texts, the one met last
            // when the list is walked. No text matches only when the list is
            // empty: the value then stays as it was.
            int value = row.value;
            module_.GetParamText(row.ref)->GetTexts().ForEach([&](std::uint32_t index, const std::string& text) {
                if (text == cell) value = static_cast<int>(index);
                return true;
            });
            // A text whose index the field cannot hold is refused like a
            // typed value, rather than cut when written.
            if (!FitsType(*param, static_cast<std::uint32_t>(value))) {
                message = LimitMessage(*param);
                return false;
            }
            values[i] = value;
            continue;
        }
        const DWORD number = ParseNumber(cell);
        if (!WithinLimits(*param, number)) {
            message = LimitMessage(*param);
            return false;
        }
        values[i] = static_cast<int>(number);
    }
    // Each value goes to its own reference: references that share a
    // definition (channels of one module) keep their own values.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].defined) continue;
        module_.GetParameter(rows_[i].ref)->SetValue(values[i]);
        module_.WriteValue(rows_[i].ref);
    }
    return true;
}
