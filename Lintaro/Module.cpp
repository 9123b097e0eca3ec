#include "Module.h"

#include "Model.h"
#include "ParamText.h"
#include "Parameter.h"

namespace {

// Bytes a value of the type occupies; 0 for a type without a layout.
std::size_t WidthOf(MOD_DATA_TYPE type)
{
    switch (type) {
    case MOD_BIT:
    case MOD_BITAREA:
    case MOD_SIGNED8:
    case MOD_UNSIGNED8: return 1;
    case MOD_SIGNED16:
    case MOD_UNSIGNED16: return 2;
    case MOD_SIGNED32:
    case MOD_UNSIGNED32: return 4;
    }
    return 0;
}

// The bits of the byte a Bit or BitArea definition occupies, as a mask of
// the byte and the shift of its lowest bit. A field without a bit number
// starts at bit 0; a Bit is one bit wide whatever its last bit says; a field
// that starts beyond bit 7 has no bits in the byte (mask 0).
struct BitField {
    unsigned shift = 0;
    unsigned mask = 0;  // mask within the byte, already shifted
};

BitField FieldOf(const CParameter& p)
{
    BitField field;
    const int from = p.GetBitFrom() < 0 ? 0 : p.GetBitFrom();
    if (from > 7) return field;
    int to = from;
    if (p.GetType() == MOD_BITAREA) {
        to = p.GetBitTo() < from ? from : p.GetBitTo();
        if (to > 7) to = 7;
    }
    field.shift = static_cast<unsigned>(from);
    field.mask = ((1u << (to - from + 1)) - 1u) << from;
    return field;
}

}  // namespace

ParamValueRange TypeRangeOf(const CParameter& param)
{
    switch (param.GetType()) {
    case MOD_BIT:
    case MOD_BITAREA: {
        const BitField field = FieldOf(param);
        return {0, static_cast<std::int64_t>(field.mask >> field.shift)};
    }
    case MOD_SIGNED8: return {-128, 127};
    case MOD_SIGNED16: return {-32768, 32767};
    case MOD_SIGNED32: return {INT32_MIN, INT32_MAX};
    case MOD_UNSIGNED8: return {0, 0xFF};
    case MOD_UNSIGNED16: return {0, 0xFFFF};
    case MOD_UNSIGNED32: return {0, 0xFFFFFFFF};
    }
    return {};
}

CModule::CModule(CModel* owner) : owner(owner) {}
CModule::~CModule() = default;

CParameter* CModule::GetParameter(int k) const
{
    if (!owner || k < 0 || k > 0xFFFF) return nullptr;
    const std::uint32_t* ref = refTable.Lookup(static_cast<std::uint16_t>(k));
    if (!ref) return nullptr;
    const auto* entry = owner->parameterTable.Lookup(static_cast<std::uint16_t>(*ref & 0xFFFFu));
    return entry ? entry->get() : nullptr;
}

std::string CModule::GetParamName(int k) const
{
    const CParameter* p = GetParameter(k);
    return p ? p->GetName() : std::string();
}

CParamText* CModule::GetParamText(int k) const
{
    const CParameter* p = GetParameter(k);
    if (!p || p->GetTextRef() == -1) return nullptr;
    const auto* entry = owner->textTable.Lookup(static_cast<std::uint16_t>(p->GetTextRef()));
    return entry ? entry->get() : nullptr;
}

int CModule::GetParamValue(int k) const
{
    const CParameter* p = GetParameter(k);
    if (!p) return -1;
    const std::size_t offset = *refTable.Lookup(static_cast<std::uint16_t>(k)) >> 16;
    const std::size_t width = WidthOf(p->GetType());
    // Fields that do not lie wholly within the bytes are never read.
    if (width == 0 || offset + width > bytes.size()) return 0;
    const std::uint8_t* b = bytes.data() + offset;
    switch (p->GetType()) {
    case MOD_BIT:
    case MOD_BITAREA: {
        const BitField field = FieldOf(*p);
        return static_cast<int>((b[0] & field.mask) >> field.shift);
    }
    case MOD_SIGNED8:
    case MOD_UNSIGNED8: return b[0];
    case MOD_SIGNED16:
    case MOD_UNSIGNED16: return b[0] * 256 + b[1];
    case MOD_SIGNED32:
    case MOD_UNSIGNED32:
        return static_cast<int>((std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
                                std::uint32_t{b[3]});
    }
    return 0;
}

void CModule::WriteValue(int k)
{
    const CParameter* p = GetParameter(k);
    if (!p) return;
    const std::size_t offset = *refTable.Lookup(static_cast<std::uint16_t>(k)) >> 16;
    const std::size_t width = WidthOf(p->GetType());
    // Fields that do not lie wholly within the bytes are never written.
    if (width == 0 || offset + width > bytes.size()) return;
    std::uint8_t* b = bytes.data() + offset;
    const auto v = static_cast<std::uint32_t>(p->GetValue());
    switch (p->GetType()) {
    case MOD_BIT:
    case MOD_BITAREA: {
        // Only the field's own bits change; a value wider than the field is cut.
        const BitField field = FieldOf(*p);
        b[0] = static_cast<std::uint8_t>((b[0] & ~field.mask) | ((v << field.shift) & field.mask));
        break;
    }
    case MOD_SIGNED8:
    case MOD_UNSIGNED8: b[0] = static_cast<std::uint8_t>(v); break;
    case MOD_SIGNED16:
    case MOD_UNSIGNED16:
        b[0] = static_cast<std::uint8_t>(v >> 8);
        b[1] = static_cast<std::uint8_t>(v);
        break;
    case MOD_SIGNED32:
    case MOD_UNSIGNED32:
        b[0] = static_cast<std::uint8_t>(v >> 24);
        b[1] = static_cast<std::uint8_t>(v >> 16);
        b[2] = static_cast<std::uint8_t>(v >> 8);
        b[3] = static_cast<std::uint8_t>(v);
        break;
    }
}

void CModule::WriteValues()
{
    for (int k = 2; k <= refCount; ++k) WriteValue(k);
}

void CModule::ApplyConstants()
{
    const std::size_t length = dataLen > 0 ? static_cast<std::size_t>(dataLen) : 0;
    bytes.assign(length, 0);
    for (const auto& [offset, values] : constants) {
        for (std::size_t j = 0; j < values.size() && offset + j < length; ++j) bytes[offset + j] = values[j];
    }
}
