#include "StringTable.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

struct Entry {
    UINT id;
    std::string_view text;
};

// Sorted by id: looked up by binary search. Texts are kept exactly as the
// program shows them, misspellings included, since users and their tools
// match on them.
constexpr Entry kEntries[] = {
    // Log window column captions.
    {132, "Line"},
    {134, "File"},
    {137, "Message"},
    {140, "Error"},
    // Connected PDO pane: disconnect question.
    {143, "Are you sure you want to disconnect selected PDOs with COB ID '%s'?"},
    // Document template: title, document name, new-file name, filter name,
    // filter extension, registry type, registry type name.
    {241, "\nDVN\nDVN\nTARN CANopen Project (*.dvx)\n.dvx\nDVN.Document\nDVN Document"},

    // Toolbar customize sheet.
    {6146, "Commands"},

    // EDS repository: header keys, sections, file patterns, list columns.
    {6150, "REVISIONNUMBER="},
    {6151, "PRODUCTNUMBER="},
    {6152, "PRODUCTNAME="},
    {6153, "VENDORNAME="},
    {6156, "*.eds"},
    {6157, "[FILEINFO]"},
    {6158, "EDS\\"},
    {6159, "bmp"},
    {6160, "Descr"},
    {6161, "File"},
    {6162, "Product"},
    {6163, "Rev"},
    {6164, "Version"},
    {6165, "[COMMENTS]"},
    {6166, "DESCRIPTION="},
    {6167, "[DEVICEINFO]"},

    // EDS import: line check and section readers.
    {6169, "Section #1 not found."},
    {6170, "Incorrect brackets in section #1 . "},
    {6171, "Illegal position of section name #1 ."},
    {6172, "Duplicate section #1 . "},
    {6186, "Unknown entry #1 insection #2 ."},
    {6187, "Duplicate entry #1 insection #2 ."},
    {6188, "Entry #1 in section #2 not found."},
    {6189, "Entry #1 in section #2 is not allowed."},
    {6223, "Unknown or not used entry #1 in section #2 ."},
    {6229, "Number of RxPDOsand TxPDOs in section[DeviceInfo] is 0 but compact PDOsare defined."},
    {6230, "String #1 longer then 255 chars"},
    {6231, "File #1 too big (bigger then 1Mb)"},
    {6232, "Incorrect format line #1"},

    // Diagram, settings sheet, object dictionary value formats.
    {6259, "Please select the group where the new node will be added to."},
    {6261, "Project Settings"},
    {6262, "hex"},
    {6263, "oct"},
    {6265, "TARN PLC"},
    {6266, " "},
    {6267, "The name of the Group can not be empty. Please enter at least %1 symbol(s)."},
    // Workspace pane tabs.
    {6268, "Connected PDO"},
    {6269, "EDS View"},
    {6270, "PDO list"},
    {6271, "dec"},
    {6272, "0x0000 - NrOfObjects"},
    // Property captions.
    {6273, "Object type"},
    {6274, "Data type"},
    {6275, "Access"},
    {6276, "Low limit"},
    {6277, "High limit"},
    {6278, "Default"},
    {6279, "Value"},
    // Node properties dialog: EDS info rows.
    {6280, "Product name"},
    {6281, "Description"},
    {6282, "Vendor Name"},
    {6283, "Prod. number"},
    {6284, "Revision"},
    {6286, "Unable to load EDS file.\nCheck log for details."},
    {6287, "EDS files"},

    // Export and PLC block file.
    {6294, "0.01"},
    {6295, "Not enough memory"},

    // PDO connection checks.
    {6296, "Pdo inconsist"},
    {6297, "Can not connect device to inself"},
    {6298, "Can not connect PDO with different sizes"},
    {6299, "can not connect PDO with diff number of object"},

    // PLC parameters dialog.
    {6300, "Start adresses must be dividable by 2."},

    // CANopen manager list columns.
    {6301, "Name"},
    {6302, "ID"},
    {6303, "Time"},
    {6304, "Retry"},
    {6305, "1F81 Flags"},

    // COB-ID allocation, connection and PDO validation.
    {6307, "CobID readonly and not unique"},
    {6308, "Can not create CobID"},
    {6309, "Do you want create PDO without partner?"},
    {6310, "Can not connect empty PDOs"},
    {6311, "Incorrect device reference"},
    {6312, "Incorrect comm node reference"},
    {6313, "Incorrect mapnode reference"},
    {6314, "Gap between comm objects not allowed PDO #1 device #2"},
    {6315, "Map info not correspond with real object #1 #2"},

    // NMT dialogs.
    {6316, " for "},
    {6317, " for All Slave Devices"},
    {6318,
     "You have made some changes. Apply your changes before close?\nIf you press 'Yes', your changes "
     "will be stored to appropriate devices. If you press 'No', your changes will be lost."},

    // Connecting objects from the matrix.
    {6321, "Can not connect device to itself"},
    {6322, "Comm object mapped to different connected PDO"},
    {6324, "#1 Pdo not found"},

    {6416, "Sub num incorrect #1 #2"},
    {6417, "PDO length more then 64 bits #1 #2"},
    {6418, "Pdo connected sucssessfully"},
    {6419, "Pdo disconnected"},
    {6420, "2 or more RO parameters have different values"},
    {6421, "Master device Pdo for default connect not found."},
    {6422, "Can not create PDO with duplicate objects.\n PDO #1 device #2"},

    // Process image list columns.
    {6424, "Addr"},
    {6425, "Index"},
    {6426, "NodeID"},
    {6427, "Name"},
    {6428, "Type"},
    {6429, "PdoNum"},
    {6430, "COB_ID"},

    // Toolbar customize sheet caption.
    {20538, "Customize"},

    {30002, "Can not connect PDOs with 11 and 29 bit CobID"},

    // Log window command and delete questions of the diagram.
    {32787, "Clear Window"},
    {32829, "It will delete node %s\nAre you sure?"},
    {32830, "It will delete delete group %s with all nodes\nAre you sure?"},

    // Application title.
    {57344, "Dorvane"},
    // Save prompt and the standard data-exchange messages of dialogs.
    {61699, "Save changes to %1?"},
    {61712, "Please enter an integer."},
    {61714, "Please enter an integer between %1 and %2."},
    {61716, "Please enter no more than %1 characters."},
    {61718, "Please enter an integer between 0 and 255."},
};

constexpr bool IdsAscending()
{
    for (size_t i = 1; i < std::size(kEntries); ++i)
        if (kEntries[i - 1].id >= kEntries[i].id) return false;
    return true;
}
static_assert(IdsAscending(), "string table ids must be unique and ascending");

const std::string kEmpty;

const Entry* Find(UINT id)
{
    const Entry* end = std::end(kEntries);
    const Entry* it = std::lower_bound(std::begin(kEntries), end, id,
                                       [](const Entry& e, UINT v) { return e.id < v; });
    return (it != end && it->id == id) ? it : nullptr;
}

// The texts as strings, built once, in table order.
const std::array<std::string, std::size(kEntries)>& Texts()
{
    static const auto texts = [] {
        std::array<std::string, std::size(kEntries)> out;
        for (size_t i = 0; i < out.size(); ++i) out[i] = std::string(kEntries[i].text);
        return out;
    }();
    return texts;
}

}  // namespace

const std::string& LoadStringById(UINT id)
{
    const Entry* e = Find(id);
    return e ? Texts()[static_cast<size_t>(e - kEntries)] : kEmpty;
}

bool HasStringId(UINT id) { return Find(id) != nullptr; }

std::vector<UINT> AllStringIds()
{
    std::vector<UINT> ids;
    ids.reserve(std::size(kEntries));
    for (const Entry& e : kEntries) ids.push_back(e.id);
    return ids;
}
