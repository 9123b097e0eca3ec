#pragma once
// One module of a modular device as its description file gives it: the block
// of user parameter bytes and the parameter definitions placed in it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "KeyedTable.h"
#include "LintaroApi.h"

class CModel;
class CParameter;
class CParamText;

// The lowest and highest value a parameter's type and bit field can hold:
// 0 to 1 for a Bit, the field's width for a BitArea, the type's width
// otherwise (signed types as signed values).
struct ParamValueRange {
    std::int64_t min = 0;
    std::int64_t max = 0;
};
ParamValueRange TypeRangeOf(const CParameter& param);

class CModule {
public:
    // Reference number -> byte offset * 65536 + definition id.
    using RefTable = KeyedTable<std::uint16_t, std::uint32_t>;

    explicit CModule(CModel* owner);
    virtual ~CModule();
    CModule(const CModule&) = delete;
    CModule& operator=(const CModule&) = delete;

    // k is a reference number; the parameters that count start with k = 2.
    CParameter* GetParameter(int k) const;
    std::string GetParamName(int k) const;
    CParamText* GetParamText(int k) const;
    // The value of reference k read from the bytes; -1 without a definition,
    // 0 when the field does not lie within the bytes.
    int GetParamValue(int k) const;
    // Writes the current value of the definition of reference k at k's place.
    void WriteValue(int k);
    // Writes the current value of every definition referenced by k = 2 ...
    // refCount into the bytes.
    void WriteValues();

    const std::string& GetName() const { return name; }
    int GetIndex() const { return index; }
    int GetDataLen() const { return dataLen; }
    int GetRefCount() const { return refCount; }
    const std::vector<std::uint8_t>& GetBytes() const { return bytes; }
    const RefTable& GetRefTable() const { return refTable; }

private:
    friend class CModel;

    // Builds the bytes from the length and the constant lines of the module's
    // block, so those lines may come in any order.
    void ApplyConstants();

    std::vector<std::uint8_t> bytes;
    RefTable refTable;
    int index = -1;
    std::string name;
    int dataLen = 0;
    int refCount = 0;
    CModel* owner;
    // Constant lines of the file: start offset and values, in file order.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> constants;
};
