/*
 * Maps a dictionary entry's object, data and access type codes to combo positions and back, and
 * carries the entry's other attributes through the dialog. The constructor copies the entry into
 * working values, DoDataExchange moves them between those values and the controls, and WriteBack
 * stores them into the same entry. Position 0 of each table pairs an empty text with code -1, so
 * an entry whose code is -1 shows the blank item.
 */
#include "ObjectAttributes.h"

#include <cstdio>

#include "DataExchange.h"
#include "ObjDictNode.h"

// Linear scan that returns the first match; in the object type table, for example, code 7 is found
// at position 5, the "VAR" text.
int AttributeCodeTable::IndexOf(int code) const
{
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return static_cast<int>(i);
    return -1;
}

int AttributeCodeTable::CodeAt(int index) const
{
    // The reverse of IndexOf: position 5 of the object type table gives 7 again, and -1 (no
    // selection) gives -1, which WriteBack then stores.
    return index >= 0 && index < static_cast<int>(codes.size()) ? codes[index] : -1;
}

const AttributeCodeTable& ObjectTypeTable()
{
    static const AttributeCodeTable table{
        {"", "NULL", "DOMAIN", "DEFTYPE", "DEFSTRUCT", "VAR", "ARRAY", "RECORD"}, {-1, 0, 2, 5, 6, 7, 8, 9}};
    return table;
}

const AttributeCodeTable& DataTypeTable()
{
    static const AttributeCodeTable table = [] {
        AttributeCodeTable t;
        t.texts = {"",           "BOOLEAN",         "INTEGER 8",      "INTEGER 16",    "INTEGER 32",
                   "UNSIGNED 8", "UNSIGNED 16",     "UNSIGNED 32",    "REAL 32",       "VISIBLE STRING",
                   "OCTET STRING", "UNICODE STRING", "TIME OF DAY",   "TIME DIFFERENCE", "RESERVED 1",
                   "DOMAIN",     "INTEGER 24",      "REAL 64",        "INTEGER 40",    "INTEGER 48",
                   "INTEGER 56", "INTEGER 64",      "UNSIGNED 24",    "RESERVED 2",    "UNSIGNED 40",
                   "UNSIGNED 48", "UNSIGNED 56",    "UNSIGNED 64",    "PDO COMMUNICATION PARAMETER",
                   "PDO MAPPING", "SDO PARAMETER",  "IDENTIFY"};
        // Positions 1 to 27 carry codes 1 to 27 and positions 28 to 31 carry 32 to 35, so "PDO
        // MAPPING" at position 29 stands for 33; codes 28 to 31 have no position and leave the
        // combo unselected.
        t.codes.push_back(-1);
        for (int code = 1; code <= 27; ++code) t.codes.push_back(code);
        for (int code = 32; code <= 35; ++code) t.codes.push_back(code);
        return t;
    }();
    return table;
}

const AttributeCodeTable& AccessTypeTable()
{
    static const AttributeCodeTable table{{"", "RW", "WO", "RO", "CONST", "RWR", "RWW"}, {-1, 0, 1, 2, 3, 4, 5}};
    return table;
}

ObjectAttributesForm::ObjectAttributesForm(CObjDictNode* e) : entry(e)
{
    if (entry == nullptr) return;
    char text[16];
    // At least four upper-case hex digits, so index 0x1005 shows as "0x1005" and 0x10 as "0x0010".
    std::snprintf(text, sizeof text, "0x%04X", entry->GetIndex());
    indexText = text;
    name = entry->GetParameterName();
    defaultValue = entry->GetDefaultValue();
    highLimit = entry->GetHighLimit();
    lowLimit = entry->GetLowLimit();
    // Any nonzero mapping value becomes 1, the checked state of the box.
    pdoMapping = entry->GetPDOMapping() != 0 ? 1 : 0;
    objectTypeIndex = ObjectTypeTable().IndexOf(entry->GetObjectType());
    dataTypeIndex = DataTypeTable().IndexOf(entry->GetDataType());
    accessTypeIndex = AccessTypeTable().IndexOf(entry->GetAccessType());
}

void ObjectAttributesForm::DoDataExchange(CDataExchange& dx)
{
    // The index and the mapping flag are shown only.
    if (!dx.IsSaving()) {
        dx.Text(IDC_ATTR_INDEX, indexText);
        dx.Check(IDC_ATTR_PDOMAP, pdoMapping);
    }
    dx.Text(IDC_ATTR_NAME, name);
    dx.MaxChars(name, 255);
    dx.CBIndex(IDC_ATTR_OBJTYPE, objectTypeIndex);
    dx.CBIndex(IDC_ATTR_DATATYPE, dataTypeIndex);
    dx.CBIndex(IDC_ATTR_ACCESS, accessTypeIndex);
    dx.Text(IDC_ATTR_DEFAULT, defaultValue);
    dx.Text(IDC_ATTR_LOW, lowLimit);
    dx.Text(IDC_ATTR_HIGH, highLimit);
}

bool ObjectAttributesForm::WriteBack() const
{
    if (entry == nullptr) return false;
    entry->SetAccessType(AccessTypeTable().CodeAt(accessTypeIndex));
    entry->SetObjectType(ObjectTypeTable().CodeAt(objectTypeIndex));
    entry->SetDataType(DataTypeTable().CodeAt(dataTypeIndex));
    entry->SetParameterName(name);
    entry->SetDefaultValue(defaultValue);
    entry->SetHighLimit(highLimit);
    entry->SetLowLimit(lowLimit);
    return true;
}
