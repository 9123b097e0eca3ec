#pragma once
// A property holding a value of type T: a text (the text is the value) or one
// of the CANopen type codes (the text is the code's display name).
#include <memory>
#include <string>
#include <type_traits>

#include "CanTypes.h"
#include "PropertyBase.h"

template <typename T>
class CPropertyBaseTpl : public CPropertyBase {
    static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, CAN_OBJ_TYPE> ||
                      std::is_same_v<T, CAN_DATA_TYPE> || std::is_same_v<T, CAN_ACCESS_TYPE>,
                  "a property holds a text or a CANopen type code");

public:
    CPropertyBaseTpl(int id, T value) : CPropertyBase(id), m_value(std::move(value)) {}
    // An empty text (or the code 0): no value to build and move in.
    explicit CPropertyBaseTpl(int id) : CPropertyBase(id) {}
    CPropertyBaseTpl(const CPropertyBaseTpl&) = default;
    CPropertyBaseTpl& operator=(const CPropertyBaseTpl&) = default;

    const T& GetValue() const { return m_value; }
    void SetValue(T value) { m_value = std::move(value); }

    const std::string& GetText() const override
    {
        if constexpr (std::is_same_v<T, std::string>)
            return m_value;
        else if constexpr (std::is_same_v<T, CAN_OBJ_TYPE>)
            return GetObjectTypeName(m_value);
        else if constexpr (std::is_same_v<T, CAN_DATA_TYPE>)
            return GetDataTypeName(m_value);
        else
            return GetAccessTypeName(m_value);
    }

    std::unique_ptr<CPropertyBase> Clone() const override
    {
        return std::make_unique<CPropertyBaseTpl<T>>(GetId(), m_value);
    }

private:
    T m_value{};
};

using CTextProperty = CPropertyBaseTpl<std::string>;
using CObjTypeProperty = CPropertyBaseTpl<CAN_OBJ_TYPE>;
using CDataTypeProperty = CPropertyBaseTpl<CAN_DATA_TYPE>;
using CAccessTypeProperty = CPropertyBaseTpl<CAN_ACCESS_TYPE>;
