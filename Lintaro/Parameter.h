#pragma once
// One user parameter definition of a module description file: its number,
// name, value type, default, limits, bit field and text list.
#include <string>
#include <vector>

#include "LintaroApi.h"

enum MOD_DATA_TYPE : int {
    MOD_BIT = 0,
    MOD_BITAREA = 1,
    MOD_SIGNED8 = 2,
    MOD_SIGNED16 = 3,
    MOD_SIGNED32 = 4,
    MOD_UNSIGNED8 = 5,
    MOD_UNSIGNED16 = 6,
    MOD_UNSIGNED32 = 7,
};

class LINTARO_API CParameter {
public:
    CParameter();
    virtual ~CParameter();

    void SetId(int id);
    int GetId() const;
    void SetTextRef(int textRef);
    int GetTextRef() const;
    void SetName(const std::string& name);
    std::string GetName() const;
    void SetType(MOD_DATA_TYPE type);
    MOD_DATA_TYPE GetType() const;
    void SetValue(int value);
    int GetValue() const;

    // Value and default both take def. A first bit without a last bit makes
    // the last bit first bit + 1.
    void SetDefValue(int def, int min, int max, int bitFrom, int bitTo);
    int GetDefValue() const;
    int GetMin() const;
    int GetMax() const;
    int GetBitFrom() const;
    int GetBitTo() const;

    // Whether the file gave a "min-max" range; without one there is nothing
    // to check a typed value against.
    void SetHasLimits(bool hasLimits);
    bool HasLimits() const;

    // The values a list such as "1,2,4,8" in the type line allows; empty
    // when the line gives no such list.
    void SetAllowedValues(std::vector<int> values);
    const std::vector<int>& GetAllowedValues() const;

    // Unsigned types (bit fields included) compare their limits unsigned.
    bool IsUnsignedType() const;

private:
    int id_ = -1;
    int textRef_ = -1;
    std::string name_;
    MOD_DATA_TYPE type_ = MOD_UNSIGNED8;
    int value_ = 0;
    int defValue_ = 0;
    int min_ = 0;
    int max_ = 0;
    int bitFrom_ = -1;
    int bitTo_ = -1;
    bool hasLimits_ = false;
    std::vector<int> allowed_;
};
