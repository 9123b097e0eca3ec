#pragma once
// The object attributes dialog's code tables and its exchange with one
// dictionary entry. Position i of a combo stands for the code at position i
// of its table; a code outside the table leaves the combo without selection,
// and no selection gives -1 (unset).
#include <string>
#include <vector>

class CObjDictNode;
class CDataExchange;

struct AttributeCodeTable {
    std::vector<std::string> texts;
    std::vector<int> codes;
    // The position of code, -1 when it is not in the table.
    int IndexOf(int code) const;
    // The code at index, -1 outside the table.
    int CodeAt(int index) const;
};

const AttributeCodeTable& ObjectTypeTable();
const AttributeCodeTable& DataTypeTable();
const AttributeCodeTable& AccessTypeTable();

// Control ids of the dialog.
enum ObjectAttributeControl {
    IDC_ATTR_INDEX = 1086,
    IDC_ATTR_NAME = 1087,
    IDC_ATTR_OBJTYPE = 1088,
    IDC_ATTR_DATATYPE = 1089,
    IDC_ATTR_ACCESS = 1079,
    IDC_ATTR_PDOMAP = 1080,
    IDC_ATTR_DEFAULT = 1081,
    IDC_ATTR_LOW = 1082,
    IDC_ATTR_HIGH = 1083,
};

// The dialog's working values.
class ObjectAttributesForm {
public:
    // Takes the entry's values; without an entry the dialog's defaults.
    explicit ObjectAttributesForm(CObjDictNode* entry);

    // Fills the controls or takes them with the standard checks (name at
    // most 255 characters).
    void DoDataExchange(CDataExchange& dx);
    // Writes the values into the entry (nothing without one); returns whether
    // anything was written.
    bool WriteBack() const;

    CObjDictNode* entry;
    std::string indexText;
    std::string name;
    std::string defaultValue = "0";
    std::string highLimit = "255";
    std::string lowLimit = "0";
    int pdoMapping = 0;
    int objectTypeIndex = -1;
    int dataTypeIndex = -1;
    int accessTypeIndex = -1;
};
