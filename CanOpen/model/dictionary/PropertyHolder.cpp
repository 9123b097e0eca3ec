/*
 * Splits an entry's seven shown attributes between an editable list and a read-only list. The
 * access code alone decides which list gets the four value texts.
 */
#include "PropertyHolder.h"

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
