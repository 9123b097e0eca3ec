/*
 * Holds one parameter definition as plain fields behind getters and setters. SetDefValue fills the
 * default, limits and bit field in one call, and IsUnsignedType sorts the value types into signed
 * and unsigned for the limit checks.
 */
#include "Parameter.h"

#include <utility>

CParameter::CParameter() = default;
CParameter::~CParameter() = default;

void CParameter::SetId(int id) { id_ = id; }
int CParameter::GetId() const { return id_; }
void CParameter::SetTextRef(int textRef) { textRef_ = textRef; }
int CParameter::GetTextRef() const { return textRef_; }
void CParameter::SetName(const std::string& name) { name_ = name; }
std::string CParameter::GetName() const { return name_; }
void CParameter::SetType(MOD_DATA_TYPE type) { type_ = type; }
MOD_DATA_TYPE CParameter::GetType() const { return type_; }
void CParameter::SetValue(int value) { value_ = value; }
int CParameter::GetValue() const { return value_; }

void CParameter::SetDefValue(int def, int min, int max, int bitFrom, int bitTo)
{
    // Resetting the current value here means a later SetDefValue discards any value set earlier by
    // SetValue.
    value_ = def;
    defValue_ = def;
    min_ = min;
    max_ = max;
    bitFrom_ = bitFrom;
    bitTo_ = bitTo;
    // Example: bitFrom 3 with bitTo -1 gives bitTo 4; bitFrom -1 leaves bitTo as given.
    if (bitFrom_ != -1 && bitTo_ == -1) bitTo_ = bitFrom_ + 1;
}

int CParameter::GetDefValue() const { return defValue_; }
int CParameter::GetMin() const { return min_; }
int CParameter::GetMax() const { return max_; }
int CParameter::GetBitFrom() const { return bitFrom_; }
int CParameter::GetBitTo() const { return bitTo_; }
void CParameter::SetHasLimits(bool hasLimits) { hasLimits_ = hasLimits; }
bool CParameter::HasLimits() const { return hasLimits_; }
void CParameter::SetAllowedValues(std::vector<int> values) { allowed_ = std::move(values); }
const std::vector<int>& CParameter::GetAllowedValues() const { return allowed_; }

bool CParameter::IsUnsignedType() const
{
    // MOD_SIGNED8, MOD_SIGNED16 and MOD_SIGNED32 fall to default and count as signed, as does any
    // value outside the enum.
    switch (type_) {
    case MOD_BIT:
    case MOD_BITAREA:
    case MOD_UNSIGNED8:
    case MOD_UNSIGNED16:
    case MOD_UNSIGNED32: return true;
    default: return false;
    }
}
