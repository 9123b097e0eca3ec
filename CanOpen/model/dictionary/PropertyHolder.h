#pragma once
// The eight typed attributes of a dictionary entry.
#include <vector>

#include "PropertyBaseTpl.h"

class PropertyHolder {
public:
    // Built for every dictionary entry, so kept inline.
    PropertyHolder()
        : m_ObjectType(PROP_OBJECT_TYPE, OBJ_TYPE_UNSET),
          m_DataType(PROP_DATA_TYPE, DATA_TYPE_UNSET),
          m_AccessType(PROP_ACCESS_TYPE, ACCESS_UNSET),
          m_LowLimit(PROP_LOW_LIMIT),
          m_HighLimit(PROP_HIGH_LIMIT),
          m_DefaultValue(PROP_DEFAULT_VALUE),
          m_Value(PROP_VALUE),
          m_ParameterName(PROP_PARAMETER_NAME)
    {
    }
    virtual ~PropertyHolder() = default;
    PropertyHolder(const PropertyHolder&) = default;
    PropertyHolder& operator=(const PropertyHolder&) = default;

    // Access in {RW, WO, RWR, RWW}: wider than IsWritableAccess, because a
    // process-input (RWR) value may still be edited.
    BOOL IsWritable() const;

    // Appends the properties a view shows. editable: LowLimit, HighLimit,
    // DefaultValue, Value of a writable entry, nothing otherwise. Not
    // editable: ObjectType, DataType, AccessType, and for a read-only entry
    // also the four value texts. Both lists together give all seven in view
    // order.
    void GetPropertyList(std::vector<CPropertyBase*>& list, BOOL editable);

protected:
    CObjTypeProperty m_ObjectType;
    CDataTypeProperty m_DataType;
    CAccessTypeProperty m_AccessType;
    CTextProperty m_LowLimit;
    CTextProperty m_HighLimit;
    CTextProperty m_DefaultValue;
    CTextProperty m_Value;
    CTextProperty m_ParameterName;
};
