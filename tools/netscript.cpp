// netscript: builds, connects, saves and exports a network from a plain-text
// scenario, taking the same model steps as the program's commands, so whole
// networks can be made and checked without the GUI.
//
//   netscript [SCENARIO]        (reads standard input without a file)
//
// One command per line; "#" starts a comment; numbers are decimal or "0x"
// hexadecimal:
//   device NODE EDS_PATH       New Node: EDS loaded, node id set, NMT master or
//                              slave monitoring, linked to the project's group
//   remove NODE                Delete of one device
//   set NODE INDEX SUB VALUE   an entry's value text (the rest of the line)
//   map NODE PDO_COMM_INDEX OBJ_INDEX OBJ_SUB
//   connect [cobid=N] [ttype=N] [inhibit=N] [event=N] [force29] [match]
//           TXNODE:TXCOMM [RXNODE:RXCOMM ...]
//                              the producer alone asks whether to connect it
//                              without partner; "-" (or TXNODE 0) for no
//                              producer: consumers only, or nothing at all
//   disconnect NODE:COMM
//   option NAME VALUE          disableUnusedPdo, saveOnlyDifference,
//                              includeMappable, exportReadOnly, baudRate
//   plc NODE NAME VALUE        a PLC parameter (Generate_WLD, ...)
//   answer yes|no|ok|cancel    answer to the next message box
//   clock YYYY-MM-DD HH:MM:SS  the export's clock
//   save PATH | load PATH | export PROJECT_PATH
//
// Standard output, as it happens: "box: TEXT" for every message box and
// "log: TEXT" for every log line (line breaks inside a text are written as
// the two characters \n), and one line with the outcome of map, connect,
// disconnect, save, load and export. A box without a queued answer gets its
// default button. Exit status 0; 2 when the scenario is malformed (a bad
// line, or one naming a device, entry or PDO that does not exist): the line
// is named on standard error and nothing after it runs.
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "AppMessages.h"
#include "CanDevice.h"
#include "CanException.h"
#include "CanGroup.h"
#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "CanTypes.h"
#include "ExportPorts.h"
#include "LogView.h"
#include "MessageBox.h"
#include "MessageTemplates.h"
#include "ObjDictNode.h"
#include "PdoConnectRequest.h"
#include "ProjectFile.h"
#include "StringTable.h"

namespace {

// String table ids, passed to ShowMessageTemplate and LoadStringById.
constexpr UINT IDS_SELECT_GROUP = 6259;
constexpr UINT IDS_EDS_NOT_LOADED = 6286;
constexpr UINT IDS_DELETE_NODE = 32829;

// main catches only this exception type, and it turns it into exit status 2 after naming the line.
// Failures the program itself reports, such as a failed import, save or export, are printed and do
// not use it.
class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes each '\n' as the two characters backslash and n and drops each '\r'. For example,
// "a\r\nb" becomes "a\nb" on one line, so every box or log record stays on one output line.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// Flushes after every line, so the output is complete up to the last event even when the process
// stops early, and it arrives in step with standard error.
void Print(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class PrintingLog : public ILogRowSink {
public:
    // Each log row is printed at the moment the log view hands it to this sink.
    void AddRow(const LogRecord& record, int) override { Print("log: " + Escape(record.message)); }
    void ClearRows() override {}
};

class PrintingMessageBox : public IMessageBoxPort {
public:
    // Answers are kept first in, first out. The next box of any style takes the oldest answer,
    // even if that answer is not one of the box's buttons.
    void Queue(int answer) { answers_.push_back(answer); }
    int Show(const std::string& text, int style) override
    {
        // Log lines queued before the box happened before it.
        GetLogView().Flush();
        Print("box: " + Escape(text));
        // A queued answer wins over the default button.
        if (!answers_.empty()) {
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        }
        // Without a queued answer, MB_DEFBUTTON2 chooses the second button. For example, MB_YESNO
        // gives IDYES, MB_YESNO | MB_DEFBUTTON2 gives IDNO, and any style not listed gives IDOK.
        const bool second = (style & MB_DEFBUTTON2) != 0;
        switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
        case MB_YESNO:
        case MB_YESNOCANCEL: return second ? IDNO : IDYES;
        case MB_RETRYCANCEL: return second ? IDCANCEL : IDRETRY;
        case MB_ABORTRETRYIGNORE: return second ? IDRETRY : IDABORT;
        default: return IDOK;
        }
    }

private:
    std::deque<int> answers_;
};

class ScriptClock : public IClock {
public:
    // Set by the clock command. Now returns it unchanged on every call, so all exports share one
    // fixed time.
    LocalDateTime now;
    LocalDateTime Now() const override { return now; }
};

// The project document: the file it was saved to or loaded from.
class ScriptDocument : public IProjectDocumentPort {
public:
    std::string path;
    // The path from the last successful save or load, or an empty string before either. Export
    // swaps it for its own path while it runs.
    std::string GetProjectPath(const CCanOpen3Model&) override { return path; }
    bool SaveProjectCopy(CCanOpen3Model& model, const std::string& copy) override
    {
        // A failed save is shown as an error box and reported as false, so the caller continues
        // instead of unwinding.
        try {
            ProjectFile::Save(model, copy);
            return true;
        } catch (const std::exception& e) {
            AfxMessageBox(e.what(), MB_ICONHAND | MB_OK);
            return false;
        }
    }
};

// ---- scenario text ----------------------------------------------------------

std::vector<std::string> Split(const std::string& line)
{
    // Splits on any whitespace. Repeated spaces and tabs give no empty words.
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// Digits are checked one by one, with no sign and no spaces. For example, "0x1A" gives 26 and
// "250" gives 250. "0x" alone is too short for the prefix and fails on 'x'.
DWORD Number(const std::string& text)
{
    std::string digits = text;
    int radix = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
        radix = 16;
    }
    if (digits.empty()) throw ScenarioError("not a number: " + text);
    unsigned long long value = 0;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (radix == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (radix == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) throw ScenarioError("not a number: " + text);
        value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
        // The limit is checked after every digit, so the value never wraps. The largest value
        // before the check, 0xFFFFFFFF * 16 + 15, still fits in unsigned long long.
        if (value > 0xFFFFFFFFull) throw ScenarioError("number too large: " + text);
    }
    return static_cast<DWORD>(value);
}

// The text after the first count words of line.
std::string RestOfLine(const std::string& line, size_t count)
{
    // Skips count words and the blanks after them, then trims trailing blanks and '\r'. For
    // example, "set 1 0x1017 0 my text  " with count 4 gives "my text". A value or path may hold
    // inner spaces this way. Too few words gives an empty string.
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos) return {};
    }
    pos = line.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) return {};
    const size_t end = line.find_last_not_of(" \t\r");
    return line.substr(pos, end - pos + 1);
}

void Expect(const std::vector<std::string>& words, size_t count, const char* usage)
{
    // An exact count: extra words are an error, not ignored.
    if (words.size() != count) throw ScenarioError(std::string("usage: ") + usage);
}

// ---- the scenario -----------------------------------------------------------

class Scenario {
public:
    // The three ports are owned by main and outlive the scenario.
    Scenario(PrintingMessageBox& boxes, ScriptClock& clock, ScriptDocument& document)
        : boxes_(boxes), clock_(clock), document_(document)
    {
        // A new project starts with its default group.
        auto group = std::make_unique<CCanGroup>(0, TRUE);
        CCanGroup* raw = group.get();
        // The group is centred on the point (60, 70) only when AppendChild returns nonzero.
        if (model_.AppendChild(std::move(group)) != 0) {
            const DiagramRect bounds = raw->GetBounds();
            raw->MoveTo({60 - bounds.Width() / 2, 70 - bounds.Height() / 2});
        }
    }

    void Run(const std::string& line)
    {
        std::string text = line;
        // '#' cuts the line wherever it appears, inside a path or value too.
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.erase(hash);
        const std::vector<std::string> words = Split(text);
        if (words.empty()) return;
        const std::string& command = words[0];
        if (command == "device") {
            if (words.size() < 3) throw ScenarioError("usage: device NODE EDS_PATH");
            // The path is taken with RestOfLine, so it keeps its spaces, while words[2] would hold
            // only its first part.
            AddDevice(static_cast<int>(Number(words[1])), RestOfLine(text, 2));
        } else if (command == "remove") {
            Expect(words, 2, "remove NODE");
            RemoveDevice(Device(words[1]));
        } else if (command == "set") {
            if (words.size() < 4) throw ScenarioError("usage: set NODE INDEX SUB VALUE_TEXT");
            // Device and Entry throw ScenarioError when the node or entry does not exist, so a set
            // on a missing target stops the scenario.
            Entry(*Device(words[1]), words[2], words[3]).SetValue(RestOfLine(text, 4));
        } else if (command == "map") {
            Expect(words, 5, "map NODE PDO_COMM_INDEX OBJ_INDEX OBJ_SUB");
            Map(*Device(words[1]), words[2], words[3], words[4]);
        } else if (command == "connect") {
            Connect(words);
        } else if (command == "disconnect") {
            Expect(words, 2, "disconnect NODE:COMM");
            // DisconnectPdos reports the outcome as an int: nonzero prints ok.
            const int result = model_.DisconnectPdos({Pdo(words[1])});
            Print(std::string("disconnect: ") + (result != 0 ? "ok" : "failed"));
        } else if (command == "option") {
            Expect(words, 3, "option NAME VALUE");
            Option(words[1], Number(words[2]));
        } else if (command == "plc") {
            if (words.size() < 4) throw ScenarioError("usage: plc NODE NAME VALUE");
            Plc(*Device(words[1]), words[2], RestOfLine(text, 3));
        } else if (command == "answer") {
            Expect(words, 2, "answer yes|no|ok|cancel");
            Answer(words[1]);
        } else if (command == "clock") {
            Expect(words, 3, "clock YYYY-MM-DD HH:MM:SS");
            Clock(words[1], words[2]);
        } else if (command == "save") {
            if (words.size() < 2) throw ScenarioError("usage: save PATH");
            Save(RestOfLine(text, 1));
        } else if (command == "load") {
            if (words.size() < 2) throw ScenarioError("usage: load PATH");
            Load(RestOfLine(text, 1));
        } else if (command == "export") {
            if (words.size() < 2) throw ScenarioError("usage: export PROJECT_PATH");
            Export(RestOfLine(text, 1));
        } else {
            throw ScenarioError("unknown command: " + command);
        }
        // Log rows are delivered here, after the command's own outcome line. That is why "connect:
        // ok" comes before "log: Pdo connected sucssessfully". A box flushes earlier rows first.
        GetLogView().Flush();
    }

private:
    CCanDevice* Device(const std::string& node)
    {
        // Number throws for a bad node id, and an unknown id throws here. Both stop the scenario.
        CCanDevice* device = model_.FindDevice(static_cast<int>(Number(node)));
        if (device == nullptr) throw ScenarioError("no device with node id " + node);
        return device;
    }

    CObjDictNode& Entry(CCanDevice& device, const std::string& index, const std::string& sub)
    {
        CObjDictNode* entry = device.FindNode(static_cast<WORD>(Number(index)), static_cast<WORD>(Number(sub)));
        if (entry == nullptr) throw ScenarioError("no entry " + index + " sub " + sub);
        return *entry;
    }

    // "NODE:COMM"; node 0 with allowNone gives null.
    CCanPdo* Pdo(const std::string& text, bool allowNone = false)
    {
        // Checks for the colon first, so a word such as "-" in a consumer position is rejected
        // here.
        const size_t colon = text.find(':');
        if (colon == std::string::npos) throw ScenarioError("expected NODE:COMM, not " + text);
        // Node 0 is tested before any device lookup, so "0:COMM" needs no device 0 and its COMM
        // part is never parsed.
        if (allowNone && Number(text.substr(0, colon)) == 0) return nullptr;
        CCanDevice* device = Device(text.substr(0, colon));
        const WORD comm = static_cast<WORD>(Number(text.substr(colon + 1)));
        // Indexes 0x1800 to 0x19FF look for a transmit PDO (1) and everything else a receive PDO
        // (0). For example, 0x1800 gives 1 and 0x1400 gives 0.
        const int direction = comm >= 0x1800 && comm <= 0x19FF ? 1 : 0;
        CCanPdo* pdo = device->FindPdo(comm, direction);
        if (pdo == nullptr) throw ScenarioError("no PDO " + text);
        return pdo;
    }

    // The group a new node joins: the project's only group.
    CCanGroup* TargetGroup() const
    {
        // Returns null when the project has no group or more than one. AddDevice then shows the
        // select-group box and adds nothing.
        CCanGroup* found = nullptr;
        int groups = 0;
        for (const auto& child : model_.Children()) {
            if (auto* group = dynamic_cast<CCanGroup*>(child.get())) {
                found = group;
                ++groups;
            }
        }
        return groups == 1 ? found : nullptr;
    }

    // The node name the node dialog proposes for an EDS file.
    static std::string NodeName(const CCanDevice& device, const std::string& path, int nodeId)
    {
        // Falls back to the file part of the path when the product name is empty or longer than 20
        // characters. The result is cut to 20 characters, with '_' shown as ' '. Node id 5 with no
        // name at all gives "005".
        std::string name = device.GetProductName();
        if (name.empty() || name.size() > 20) {
            std::string folder, file, ext;
            SplitFolderNameExt(path, folder, file, ext);
            name = file;
        }
        if (name.size() > 20) name.resize(20);
        for (char& c : name)
            if (c == '_') c = ' ';
        if (name.empty()) {
            char id[8];
            std::snprintf(id, sizeof id, "%03i", nodeId);
            name = id;
        }
        return name;
    }

    void AddDevice(int nodeId, const std::string& path)
    {
        // The command asks for a group and checks the limit before the node
        // dialog offers the free ids.
        CCanGroup* group = TargetGroup();
        if (group == nullptr) {
            ShowMessageTemplate(IDS_SELECT_GROUP, MB_ICONINFORMATION | MB_OK);
            return;
        }
        // The limit is checked before the node id, so a scenario that is full gets the box and
        // goes on instead of failing on a taken id.
        if (!model_.CanAddDevice()) {
            AfxMessageBox("Can not add more then 127 nodes", MB_OK);
            return;
        }
        // A bad or taken id is a scenario error, not a box: it stops the run with status 2.
        if (nodeId < CCanOpen3Model::MIN_NODE_ID || nodeId > CCanOpen3Model::MAX_NODE_ID ||
            model_.FindDevice(nodeId) != nullptr)
            throw ScenarioError("node id " + std::to_string(nodeId) + " is not free");

        // The node dialog: id, then the EDS; a failed import leaves the
        // dialog open, and the scenario cancels it.
        auto device = std::make_unique<CCanDevice>(FALSE);
        device->SetNodeId(nodeId);
        try {
            // Either failure returns without adding the device, and the scenario goes on. An
            // import error shows the EDS box, and any other exception only logs an entry.
            device->ReloadEds(path);
        } catch (const CCanException&) {
            ShowMessageTemplate(IDS_EDS_NOT_LOADED, MB_OK);
            return;
        } catch (const std::exception&) {
            GetLogView().AddEntry("Unhandled exeption catched. Device will not be loaded.", path, 0);
            return;
        }
        device->SetName(NodeName(*device, path, nodeId));
        // Each PDO of the new device relinks its partners after the import and before the device
        // joins the model.
        for (const auto& [key, pdo] : device->GetPdoMap()) pdo->RelinkPartners();

        // Placement, NMT role and group, as the diagram places a new node.
        CCanDevice* raw = model_.AddDevice(std::move(device));
        // A null return from the model adds nothing further: no group link and no view updates.
        if (raw == nullptr) return;
        model_.LinkDeviceToGroup(*raw, *group);
        AppUpdateViews(HINT_DEVICE_ADDED, raw);
        AppUpdateViews(HINT_REFRESH, raw);
    }

    void RemoveDevice(CCanDevice* device)
    {
        bool confirmed = false;
        // A device with a connected PDO is asked about by product name. Only Yes makes it leave
        // its connections, and that happens before it is deleted.
        if (device->HasConnectedPdo()) {
            const std::string question = "You attempt to delete connected device\n " + device->GetProductName() +
                                         ".\n Are you sure to disconnect and delete this device?";
            if (AfxMessageBox(question, MB_YESNO) == IDYES) {
                model_.LeavePdoConnections(*device);
                confirmed = true;
            }
        } else {
            // Otherwise the question comes from the string table, with its first "%s" replaced by
            // the product name.
            std::string question = LoadStringById(IDS_DELETE_NODE);
            const size_t at = question.find("%s");
            if (at != std::string::npos) question.replace(at, 2, device->GetProductName());
            confirmed = AfxMessageBox(question, MB_YESNO) == IDYES;
        }
        // The removal hint is sent while the device still exists. The refresh goes out even when
        // the answer was No.
        if (confirmed) {
            AppUpdateViews(HINT_DEVICE_REMOVED, device);
            model_.DeleteDevice(*device);
        }
        AppUpdateViews(HINT_REFRESH, nullptr);
    }

    void Map(CCanDevice& device, const std::string& comm, const std::string& index, const std::string& sub)
    {
        // Builds "NODE:COMM" so the PDO lookup and its error for a missing PDO are shared with
        // connect.
        CCanPdo* pdo = Pdo(std::to_string(device.GetNodeId()) + ":" + comm);
        const ObjDictKey key = MakeObjDictKey(static_cast<WORD>(Number(index)), static_cast<WORD>(Number(sub)));
        // The mapping pane takes a backup when it takes the PDO.
        pdo->Backup();
        // The mapping is printed as ok or refused from AddMapping's result. A refusal is not a
        // scenario error.
        Print(std::string("map: ") + (pdo->AddMapping(key) ? "ok" : "refused"));
    }

    void Connect(const std::vector<std::string>& words)
    {
        // Options with '=' and the flags may come anywhere among the words. Every other word is a
        // PDO, in order, and the first one is the producer. For example, "connect cobid=0x181
        // 1:0x1800 5:0x1400" makes 1:0x1800 the producer and 5:0x1400 its consumer.
        PdoConnectRequest request;
        bool match = false;
        bool cobIdGiven = false, ttypeGiven = false, inhibitGiven = false, eventGiven = false;
        std::vector<std::string> pdoWords;
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string& word = words[i];
            const size_t eq = word.find('=');
            // Without '=', name is the whole word. The branches below then treat it as a flag or a
            // PDO.
            const std::string name = word.substr(0, eq);
            if (eq != std::string::npos) {
                const DWORD value = Number(word.substr(eq + 1));
                if (name == "cobid") {
                    request.cobId = value;
                    cobIdGiven = true;
                } else if (name == "ttype") {
                    request.transmissionType = static_cast<WORD>(value);
                    ttypeGiven = true;
                } else if (name == "inhibit") {
                    request.inhibitTime = static_cast<WORD>(value);
                    inhibitGiven = true;
                } else if (name == "event") {
                    request.eventTimer = static_cast<WORD>(value);
                    eventGiven = true;
                } else {
                    throw ScenarioError("unknown connect option: " + word);
                }
            } else if (word == "force29") {
                request.force29Bit = 1;
            } else if (word == "match") {
                match = true;
            } else {
                pdoWords.push_back(word);
            }
        }
        if (pdoWords.empty()) throw ScenarioError("usage: connect [options] TXNODE:TXCOMM|- [RXNODE:RXCOMM ...]");
        for (size_t i = 0; i < pdoWords.size(); ++i)
            request.pdos.push_back(i == 0 && pdoWords[i] == "-" ? nullptr : Pdo(pdoWords[i], i == 0));

        // What the editor shows for the set: the first PDO's parameters.
        const CCanPdo* first = nullptr;
        // The first non-null PDO, usually the producer but a consumer when there is none. When
        // every entry is null, the request keeps its defaults.
        for (const CCanPdo* pdo : request.pdos)
            if (first == nullptr) first = pdo;
        if (first != nullptr) {
            // A COB-ID that was not given is passed as 0. Any other parameter that was not given
            // is copied from that first PDO.
            if (!cobIdGiven) request.cobId = 0;
            if (!ttypeGiven) request.transmissionType = first->GetTransmissionType();
            if (!inhibitGiven) request.inhibitTime = first->GetInhibitTime();
            if (!eventGiven) request.eventTimer = first->GetEventTimer();
        }
        for (CCanPdo* pdo : request.pdos)
            if (pdo != nullptr) pdo->Backup();
        if (match) model_.AlignPdoMappings(request.pdos);
        // request.cobId is read after the call, so a COB-ID filled in during ConnectPdos is the
        // one printed (0x185 in the tests).
        if (model_.ConnectPdos(request, match ? 1 : 0)) {
            // "connect: ok cobid=0x" plus at most 8 hex digits and the terminator fits easily in
            // 48 bytes.
            char line[48];
            std::snprintf(line, sizeof line, "connect: ok cobid=0x%X", request.cobId);
            Print(line);
        } else {
            Print("connect: refused");
        }
    }

    void Option(const std::string& name, DWORD value)
    {
        // Each option stores the raw number in the model field of the same name. No range is
        // checked here.
        if (name == "disableUnusedPdo") {
            model_.disableUnusedPdo = value;
        } else if (name == "saveOnlyDifference") {
            model_.saveOnlyDifference = value;
        } else if (name == "includeMappable") {
            model_.includeMappable = value;
        } else if (name == "exportReadOnly") {
            model_.exportReadOnly = value;
        } else if (name == "baudRate") {
            model_.baudRate = value;
        } else {
            throw ScenarioError("unknown option: " + name);
        }
    }

    static void Plc(CCanDevice& device, const std::string& name, const std::string& value)
    {
        PlcParams& plc = device.GetPlcParams();
        // DeviceProfile keeps the text and its value from ParseNumber, not Number, so a bad
        // profile text does not stop the scenario.
        if (name == "DeviceProfile") {
            plc.DeviceProfileText = value;
            plc.DeviceProfile = static_cast<int>(ParseNumber(value));
            return;
        }
        const int number = static_cast<int>(Number(value));
        if (name == "MessageWindow") {
            plc.MessageWindow = static_cast<WORD>(number);
            return;
        }
        struct Field {
            const char* name;
            // A pointer to an int member, so one loop sets whichever field is named.
            int PlcParams::*member;
        };
        static const Field kFields[] = {
            {"Generate_WLD", &PlcParams::Generate_WLD},
            {"Default_SlotNumber", &PlcParams::Default_SlotNumber},
            {"Min_SlotNumber", &PlcParams::Min_SlotNumber},
            {"Max_SlotNumber", &PlcParams::Max_SlotNumber},
            {"Default_InAddr6000", &PlcParams::Default_InAddr6000},
            {"Default_InBlocks6000", &PlcParams::Default_InBlocks6000},
            {"Default_OutAddr6000", &PlcParams::Default_OutAddr6000},
            {"Default_OutBlocks6000", &PlcParams::Default_OutBlocks6000},
            {"Default_InAddrA000", &PlcParams::Default_InAddrA000},
            {"Default_InBlocksA000", &PlcParams::Default_InBlocksA000},
            {"Default_OutAddrA000", &PlcParams::Default_OutAddrA000},
            {"Default_OutBlocksA000", &PlcParams::Default_OutBlocksA000},
            {"PLCStopBehavior", &PlcParams::PLCStopBehavior},
            {"SlaveBreakBehavior", &PlcParams::SlaveBreakBehavior},
            {"SlaveFailRecovery", &PlcParams::SlaveFailRecovery},
            {"ErrorControl", &PlcParams::ErrorControl},
            {"EmergencyTelegram", &PlcParams::EmergencyTelegram},
            {"Diagnostic", &PlcParams::Diagnostic},
            {"CANopenState", &PlcParams::CANopenState},
        };
        // An unknown name falls through to the error below. Since value was already parsed, a bad
        // number is reported first.
        for (const Field& field : kFields) {
            if (name == field.name) {
                plc.*field.member = number;
                return;
            }
        }
        throw ScenarioError("unknown PLC parameter: " + name);
    }

    void Answer(const std::string& word)
    {
        if (word == "yes") {
            boxes_.Queue(IDYES);
        } else if (word == "no") {
            boxes_.Queue(IDNO);
        } else if (word == "ok") {
            boxes_.Queue(IDOK);
        } else if (word == "cancel") {
            boxes_.Queue(IDCANCEL);
        } else {
            throw ScenarioError("usage: answer yes|no|ok|cancel");
        }
    }

    void Clock(const std::string& date, const std::string& time)
    {
        LocalDateTime now;
        char end = 0;
        // The trailing %c would make sscanf return 4 if any character followed, so "10:00:00x" is
        // rejected. The day may be up to 31 in every month, and the year is not checked.
        if (std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &now.year, &now.month, &now.day, &end) != 3 ||
            std::sscanf(time.c_str(), "%2d:%2d:%2d%c", &now.hour, &now.minute, &now.second, &end) != 3 ||
            now.month < 1 || now.month > 12 || now.day < 1 || now.day > 31 || now.hour < 0 || now.hour > 23 ||
            now.minute < 0 || now.minute > 59 || now.second < 0 || now.second > 59)
            throw ScenarioError("usage: clock YYYY-MM-DD HH:MM:SS");
        clock_.now = now;
        // The export clock is set again on every clock line and points at clock_, which stays
        // alive until main resets it.
        SetExportClock(&clock_);
    }

    void Save(const std::string& path)
    {
        try {
            // The document path changes only after a successful save. A failure is printed and the
            // scenario goes on.
            ProjectFile::Save(model_, path);
            document_.path = path;
            Print("save: ok");
        } catch (const std::exception& e) {
            Print("save: failed: " + Escape(e.what()));
        }
    }

    void Load(const std::string& path)
    {
        try {
            // Loads into the same model. As with save, the path changes only on success.
            ProjectFile::Load(path, model_);
            document_.path = path;
            Print("load: ok");
        } catch (const std::exception& e) {
            Print("load: failed: " + Escape(e.what()));
        }
    }

    void Export(const std::string& projectPath)
    {
        const std::string own = document_.path;
        // While the export runs, the project port returns this path, and ExportNetwork derives its
        // file names from it (plant.dvx gives plant.asc, plant.bin and the .wld files). The saved
        // path is restored afterwards, whatever the outcome.
        document_.path = projectPath;
        const bool ok = model_.ExportNetwork();
        document_.path = own;
        Print(std::string("export: ") + (ok ? "ok" : "failed"));
    }

    PrintingMessageBox& boxes_;
    ScriptClock& clock_;
    ScriptDocument& document_;
    // Built after the references. Its constructor adds the default group, so the ports must
    // already be installed.
    CCanOpen3Model model_;
};

}  // namespace

int main(int argc, char** argv)
{
    // At most one argument: the scenario file.
    if (argc > 2) {
        std::fprintf(stderr, "usage: netscript [SCENARIO]\n");
        return 2;
    }
    std::ifstream file;
    if (argc == 2) {
        file.open(argv[1]);
        if (!file) {
            std::fprintf(stderr, "netscript: cannot read %s\n", argv[1]);
            return 2;
        }
    }
    // Reads standard input when no file is named.
    std::istream& in = argc == 2 ? static_cast<std::istream&>(file) : std::cin;

    PrintingLog log;
    PrintingMessageBox boxes;
    ScriptClock clock;
    ScriptDocument document;
    GetLogView().Flush();
    // The sink, box port and project port are installed before the scenario is built, so anything
    // that happens while the model is set up is printed.
    GetLogView().AttachSink(&log);
    SetMessageBoxPort(&boxes);
    SetProjectDocumentPort(&document);

    int status = 0;
    {
        Scenario scenario(boxes, clock, document);
        // Rows logged while the project was built are printed before the first command's output.
        GetLogView().Flush();
        std::string line;
        // Every line is counted, blank and comment lines too, so the number on standard error is
        // the line in the file.
        for (int number = 1; std::getline(in, line); ++number) {
            try {
                scenario.Run(line);
            } catch (const ScenarioError& e) {
                GetLogView().Flush();
                std::fprintf(stderr, "netscript: line %d: %s\n", number, e.what());
                status = 2;
                // The first malformed line ends the run. No later line executes, though the
                // earlier ones keep their effects.
                break;
            }
        }
        // The inner scope destroys the scenario and its model before the ports are cleared, and
        // the flush after it prints anything logged during that destruction.
        GetLogView().Flush();
    }
    GetLogView().Flush();
    // Each port is reset to null before its object in main goes out of scope.
    SetProjectDocumentPort(nullptr);
    SetExportClock(nullptr);
    SetMessageBoxPort(nullptr);
    GetLogView().DetachSink(&log);
    return status;
}
