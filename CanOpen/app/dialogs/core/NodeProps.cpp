/*
 * Gives the node properties dialog its node id list, name proposal, flattened comment and EDS
 * facts, and commits the confirmed values to a device. CommitNodeProperties checks the id, asks
 * before a connected device gets another EDS, and reimports with a callback that disconnects
 * partners. It then writes name, picture, texts and diagram labels. AnnounceDeviceReplaced is a
 * separate step that tells the panes about a replaced EDS.
 */
#include "NodeProps.h"

#include <cstdio>
#include <exception>

#include "CanDevice.h"
#include "CanException.h"
#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "CanTypes.h"
#include "DataExchange.h"
#include "AppMessages.h"
#include "DiagramGeometry.h"
#include "FileTextCodec.h"
#include "MessageBox.h"
#include "StringTable.h"

namespace {

std::string IdText(int id)
{
    char text[16];
    // Three digits with leading zeros: 5 gives "005", so list texts sort and compare like the
    // numbers.
    std::snprintf(text, sizeof text, "%03i", id);
    return text;
}

// A text counts as UTF-8 when converting it from file text to UTF-8 leaves it unchanged.
bool IsUtf8(const std::string& text) { return FileTextToUtf8(text) == text; }

// Continuation bytes have the form 10xxxxxx and never start a character.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

NodeIdChoice NodeIdItems(const CCanDevice& device, const CCanOpen3Model* model)
{
    NodeIdChoice choice;
    const int own = device.GetNodeId();
    if (own >= 1) {
        choice.texts.push_back(IdText(own));
        choice.selected = 0;
        return choice;
    }
    if (model == nullptr) return choice;
    std::vector<WORD> ids;
    model->GetFreeNodeIds(&ids);
    for (WORD id : ids) choice.texts.push_back(IdText(id));
    // An empty free-id list leaves selected at -1.
    if (choice.texts.empty()) return choice;
    choice.selected = 0;
    if (own != 0) {
        for (size_t i = 0; i < choice.texts.size(); ++i)
            if (choice.texts[i] == IdText(own)) choice.selected = static_cast<int>(i);
    }
    return choice;
}

int ParseNodeIdText(const std::string& text)
{
    // More than three characters is refused before parsing, so "0010" gives 0.
    if (text.empty() || text.size() > 3) return 0;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value >= CCanOpen3Model::MIN_NODE_ID && value <= CCanOpen3Model::MAX_NODE_ID ? value : 0;
}

std::string CutToChars(const std::string& text, size_t count)
{
    if (!IsUtf8(text)) return text.substr(0, count);
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(text[i]))) continue;
        // This is reached at the lead byte of character count+1, so the cut falls just before it:
        // "aéb" with count 2 returns "aé" with both bytes of é.
        if (chars == count) return text.substr(0, i);
        ++chars;
    }
    return text;
}

std::string ProposeNodeName(const std::string& productName, const std::string& edsPath)
{
    const size_t chars = DialogTextLength(productName);
    std::string name;
    // Length is counted by DialogTextLength, so an empty or 25-character product name falls back
    // to the EDS file's base name.
    if (chars >= 1 && chars <= kMaxNodeNameChars) {
        name = productName;
    } else {
        std::string folder, base, ext;
        SplitFolderNameExt(edsPath, folder, base, ext);
        name = base;
    }
    // The base name has no length check of its own, so it is cut here as well.
    name = CutToChars(name, kMaxNodeNameChars);
    // Replacing "_" byte by byte cannot break a UTF-8 character, since "_" never occurs inside a
    // multibyte sequence.
    for (char& c : name)
        if (c == '_') c = ' ';
    return name;
}

std::string FinalNodeName(const std::string& field, const std::string& idText)
{
    return field.empty() ? idText : field;
}

std::string FlattenComment(const std::string& comment)
{
    std::string out;
    for (size_t i = 0; i < comment.size();) {
        // Only the three bytes blank, CR, LF are joined. A bare LF, or CR LF without the blank,
        // stays in the text.
        if (comment.compare(i, 3, " \r\n") == 0) {
            out += ' ';
            i += 3;
        } else {
            out += comment[i++];
        }
    }
    return out;
}

bool IsEdsFileName(const std::string& name)
{
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The search starts at index 1, so ".eds" alone does not count while "a.EDS" does.
    const size_t at = lower.find(".eds", 1);
    return at != std::string::npos;
}

std::vector<std::pair<std::string, std::string>> EdsInfoRows(const __eds_info__& record)
{
    // Labels come from string table entries 6280 to 6284, in the order product, description,
    // vendor, number, revision.
    return {{LoadStringById(6280), record.productName},
            {LoadStringById(6281), record.description},
            {LoadStringById(6282), record.vendorName},
            {LoadStringById(6283), record.productNumber},
            {LoadStringById(6284), record.revision}};
}

std::string ReimportConnectedQuestion(const CCanDevice& device)
{
    return "You attempt to change the EDS file of connected device\n " + device.GetProductName() +
           ".\n Are you sure to disconnect this device and load the new file?";
}

NodeCommitOutcome CommitNodeProperties(CCanDevice& device, const NodePropsValues& values)
{
    NodeCommitOutcome outcome;
    const int nodeId = ParseNodeIdText(values.idText);
    // The id is checked before anything is touched, so a bad id leaves the device unchanged.
    if (nodeId == 0) {
        outcome.result = NodeCommitResult::NoNodeId;
        return outcome;
    }
    // Only a device that sits in the network has connections and an NMT role.
    CCanOpen3Model* network = device.GetParentModel();

    const bool reimport = values.edsPath != device.GetEdsPath();
    // A new EDS file drops the device's connections: the user says so first,
    // as for deleting a connected device.
    if (reimport && network != nullptr && device.HasConnectedPdo() &&
        AfxMessageBox(ReimportConnectedQuestion(device), MB_YESNO) != IDYES) {
        outcome.result = NodeCommitResult::Declined;
        return outcome;
    }

    const int previousId = device.GetNodeId();
    device.SetNodeId(nodeId);
    if (reimport) {
        try {
            // The callback does nothing for a device outside a network.
            device.ReloadEds(values.edsPath, [&] {
                if (network == nullptr) return;
                // The partners must not keep half a connection to PDOs that
                // are about to go.
                device.DisconnectAll(network);
                network->RemoveSlaveFromMaster(&device);
            });
        } catch (const CCanException&) {
            // Both failures restore the previous node id. Name, picture and labels have not been
            // written yet at this point.
            device.SetNodeId(previousId);
            outcome.result = NodeCommitResult::EdsRejected;
            return outcome;
        } catch (const std::exception&) {
            device.SetNodeId(previousId);
            outcome.result = NodeCommitResult::Unhandled;
            return outcome;
        }
        outcome.edsReplaced = true;
        // The PDOs are new and their partner lists empty: linking them once
        // cannot give a partner twice.
        device.RelinkPdoPartners();
        // The new EDS decides the device's NMT role as for a device just
        // placed; its own 0x1F80 default must not count as the network's
        // master.
        if (network != nullptr) network->SetUpNewDeviceNmt(device);
    }

    const std::string idText = IdText(nodeId);
    // An empty name field gives the node its id text, such as "007".
    device.SetName(FinalNodeName(values.name, idText));
    device.SetPictureFile(values.picture);
    device.SetDialogTexts(values.dialogText1, values.dialogText2);
    // The diagram shows the node's name under the symbol and its id beside it.
    device.ShowDiagramName();
    // The top-left label carries the id without padding, such as "7".
    device.SetLabelText(CP_TOP_LEFT, std::to_string(nodeId));
    device.AttachLinkGeometry();
    return outcome;
}

void AnnounceDeviceReplaced(CCanDevice& device)
{
    // The device's address is passed as the message's last parameter. Removed is sent before
    // added, so the panes drop the old PDOs first.
    const auto address = reinterpret_cast<std::intptr_t>(&device);
    AppSendMessage(WM_DEVICE_REMOVED, 0, address);
    AppSendMessage(WM_DEVICE_ADDED, 0, address);
}
