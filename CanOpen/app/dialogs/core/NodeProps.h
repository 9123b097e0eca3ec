#pragma once
// What the node properties dialog decides without a window: the node id
// list, the proposed node name, the facts shown for an EDS file and the
// write-back on OK.
#include <string>
#include <utility>
#include <vector>

#include "EdsInfo.h"
#include "WinTypes.h"

class CCanDevice;
class CCanOpen3Model;

// The longest node name, in characters as the user sees them.
constexpr size_t kMaxNodeNameChars = 20;

struct NodeIdChoice {
    std::vector<std::string> texts;  // "%03i", ascending
    int selected = -1;               // -1 when the list is empty
};

// The ids the node id list offers. An existing node (id 1 or more) offers
// its own id only. A new node offers the free ids of model (none without a
// model) with its own id selected when it is among them, else the first.
NodeIdChoice NodeIdItems(const CCanDevice& device, const CCanOpen3Model* model);
// The node id a list text stands for, read as decimal ("010" is 10); 0 when
// the text is not a number from 1 to 127.
int ParseNodeIdText(const std::string& text);

// text cut to at most count characters; a character of a UTF-8 text is never
// split (a text that is not UTF-8 counts one character per byte).
std::string CutToChars(const std::string& text, size_t count);

// The name proposed for an EDS file: its product name when that has 1 to 20
// characters, else the file's base name; cut to 20 characters, "_" shown as
// a blank.
std::string ProposeNodeName(const std::string& productName, const std::string& edsPath);
// The name a node gets on OK: the name field, or the node id text when the
// field is empty.
std::string FinalNodeName(const std::string& field, const std::string& idText);
// The comment shown on one line: every " \r\n" becomes " ".
std::string FlattenComment(const std::string& comment);
// A file name that may be an EDS file: ".eds" (any case) after its first
// character.
bool IsEdsFileName(const std::string& name);
// The five rows of the EDS facts list: label and value.
std::vector<std::pair<std::string, std::string>> EdsInfoRows(const __eds_info__& record);

// What the user confirmed.
struct NodePropsValues {
    std::string name;         // the name field
    std::string idText;       // the selected node id text
    std::string picture;
    std::string dialogText1;
    std::string dialogText2;
    std::string edsPath;      // the EDS file chosen for the device
};

enum class NodeCommitResult {
    Ok,
    NoNodeId,     // the id text names no node id; nothing changed
    EdsRejected,  // the import failed with its exception; nothing changed
    Unhandled,    // the import failed otherwise; nothing changed
    Declined,     // the user kept a connected device's EDS file; nothing changed
};

struct NodeCommitOutcome {
    NodeCommitResult result = NodeCommitResult::Ok;
    // The device's EDS was read again: its dictionary and PDOs are new.
    bool edsReplaced = false;
};

// The question asked before a connected device gets another EDS file.
std::string ReimportConnectedQuestion(const CCanDevice& device);

// Writes the confirmed values to device. The EDS file is imported only when
// edsPath differs from the device's; the node id is set before, because the
// import resolves node-relative values with it. When the import fails the
// device is left as it was. For a device already in a network that has a
// connected PDO, the user is asked first (Yes/No through the message box);
// No leaves the device as it was. Its connections are disconnected through
// the connection engine before its PDOs are replaced, and its NMT role is
// set up again afterwards as for a new device (SetUpNewDeviceNmt).
NodeCommitOutcome CommitNodeProperties(CCanDevice& device, const NodePropsValues& values);

// Tells the panes that device, already in the network, has new PDOs: it is
// announced as removed and added again, so the PDO list drops the PDOs that
// went. (The diagram then shows the device again and announces the change
// to the views.)
void AnnounceDeviceReplaced(CCanDevice& device);
