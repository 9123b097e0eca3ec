#include "PropertyHolder.h"

PropertyHolder::PropertyHolder()
    : m_ObjectType(PROP_OBJECT_TYPE, OBJ_TYPE_UNSET),
      m_DataType(PROP_DATA_TYPE, DATA_TYPE_UNSET),
      m_AccessType(PROP_ACCESS_TYPE, ACCESS_UNSET),
      m_LowLimit(PROP_LOW_LIMIT, std::string()),
      m_HighLimit(PROP_HIGH_LIMIT, std::string()),
      m_DefaultValue(PROP_DEFAULT_VALUE, std::string()),
      m_Value(PROP_VALUE, std::string()),
      m_ParameterName(PROP_PARAMETER_NAME, std::string())
{
}

BOOL PropertyHolder::IsWritable() const
{
    switch (m_AccessType.GetValue()) {
    case ACCESS_RW:
    case ACCESS_WO:
    case ACCESS_RWR:
    case ACCESS_RWW:
        return TRUE;
    default:
        return FALSE;
    }
}

void PropertyHolder::GetPropertyList(std::vector<CPropertyBase*>& list, BOOL editable)
{
    const BOOL writable = IsWritable();
    if (editable) {
        if (!writable) return;
        list.insert(list.end(), {&m_LowLimit, &m_HighLimit, &m_DefaultValue, &m_Value});
        return;
    }
    list.insert(list.end(), {&m_ObjectType, &m_DataType, &m_AccessType});
    if (!writable) list.insert(list.end(), {&m_LowLimit, &m_HighLimit, &m_DefaultValue, &m_Value});
}
