#pragma once
// A network for the connection tests, devices built entry by entry or read
// from tests/fixtures/connect, and a recorder that puts message boxes,
// application messages, view hints and log lines into one sequence.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppMessages.h"
#include "CanDevice.h"
#include "CanOpen3Model.h"
#include "CanPdo.h"
#include "LogView.h"
#include "MessageBox.h"
#include "ObjDictNode.h"
#include "PdoConnectRequest.h"

namespace conntest {

inline std::string Fixture(const std::string& name)
{
    return std::string(DORVANE_FIXTURES_DIR) + "/connect/" + name;
}

inline WORD CommIndex(int n, int direction) { return static_cast<WORD>(0x1400 + n + 0x400 * direction); }

// A plain object (sub 0) or a sub-object under an ARRAY made when missing.
inline CObjDictNode* AddObject(CCanDevice& device, WORD index, WORD sub, const std::string& name, int dataType,
                               int access = ACCESS_RW)
{
    if (sub > 0 && device.FindNode(index, 0) == nullptr)
        device.AddNode(new CObjDictNode(index, 0, name + " array", 0, OBJ_ARRAY, DT_UNSIGNED8, ACCESS_RW, 0, &device));
    device.AddNode(new CObjDictNode(index, sub, name, 0, OBJ_VAR, dataType, access, 1, &device));
    return device.FindNode(index, sub);
}

struct PdoSpec {
    PdoSpec(int n, int direction, std::string cobId, std::vector<DWORD> mapping = {})
        : n(n), direction(direction), cobId(std::move(cobId)), mapping(std::move(mapping))
    {
    }

    int n = 0;
    int direction = 1;            // 1 transmit, 0 receive
    std::string cobId = "0x80000000";
    std::vector<DWORD> mapping;   // values of mapping entries 1, 2, ...
    int cobIdAccess = ACCESS_RW;
    std::string lowLimit;         // COB-ID limits, empty for none
    std::string highLimit;
};

// Writes the PDO's communication and mapping records, then makes the PDO as
// the import does.
inline CCanPdo* AddPdo(CCanDevice& device, const PdoSpec& spec)
{
    const WORD comm = CommIndex(spec.n, spec.direction);
    device.AddNode(new CObjDictNode(comm, 0, "PDO communication parameter", 0, OBJ_RECORD,
                                    DT_PDO_COMMUNICATION_PARAMETER, ACCESS_RW, 0, &device));
    auto* cobId = new CObjDictNode(comm, 1, "COB-ID", 0, OBJ_VAR, DT_UNSIGNED32, spec.cobIdAccess, 0, &device);
    cobId->SetValue(spec.cobId);
    cobId->SetLowLimit(spec.lowLimit);
    cobId->SetHighLimit(spec.highLimit);
    device.AddNode(cobId);
    device.AddNode(new CObjDictNode(comm, 2, "Transmission type", 255, OBJ_VAR, DT_UNSIGNED8, ACCESS_RW, 0, &device));
    device.AddNode(new CObjDictNode(comm, 3, "Inhibit time", 0, OBJ_VAR, DT_UNSIGNED16, ACCESS_RW, 0, &device));
    device.AddNode(new CObjDictNode(comm, 5, "Event timer", 0, OBJ_VAR, DT_UNSIGNED16, ACCESS_RW, 0, &device));
    const WORD map = static_cast<WORD>(comm + 0x200);
    device.AddNode(
        new CObjDictNode(map, 0, "PDO mapping parameter", 0, OBJ_RECORD, DT_PDO_MAPPING, ACCESS_RW, 0, &device));
    for (size_t i = 0; i < spec.mapping.size(); ++i)
        device.AddNode(new CObjDictNode(map, static_cast<WORD>(i + 1), "Mapping entry",
                                        static_cast<int>(spec.mapping[i]), OBJ_VAR, DT_UNSIGNED32, ACCESS_RW, 0,
                                        &device));
    return device.AddPdo(&device, MakePdoKey(comm, spec.direction), spec.n, spec.direction);
}

// Mapping values of entries 1..8 up to the last present one.
inline std::vector<DWORD> MappingValues(const CCanPdo& pdo)
{
    std::vector<DWORD> values;
    int last = 0;
    for (int i = 1; i <= 8; ++i)
        if (pdo.GetMappingEntry(static_cast<WORD>(i)) != nullptr) last = i;
    for (int i = 1; i <= last; ++i) values.push_back(pdo.GetMappingValue(i));
    return values;
}

// Every entry of a device with its value text.
inline std::map<ObjDictKey, std::string> Contents(const CCanDevice& device)
{
    std::map<ObjDictKey, std::string> contents;
    for (const auto& [key, entry] : device.GetNodes()) contents.emplace(key, entry->GetValue());
    return contents;
}

inline DWORD Value(const CCanDevice& device, WORD index, WORD sub)
{
    const CObjDictNode* entry = device.FindNode(index, sub);
    return entry ? static_cast<DWORD>(device.EvaluateValue(entry->GetValue(), FALSE)) : 0xDEADBEEFu;
}

// A network model with devices under their node ids.
struct Network {
    CCanOpen3Model model;

    CCanDevice* Add(std::unique_ptr<CCanDevice> device)
    {
        CCanDevice* raw = device.get();
        model.AppendChild(std::move(device));
        return raw;
    }
    CCanDevice* AddEmpty(int nodeId)
    {
        auto device = std::make_unique<CCanDevice>(TRUE);
        device->SetNodeId(nodeId);
        return Add(std::move(device));
    }
    CCanDevice* AddFixture(const std::string& name, int nodeId)
    {
        auto device = std::make_unique<CCanDevice>(TRUE);
        device->SetNodeId(nodeId);
        device->ReloadEds(Fixture(name));
        return Add(std::move(device));
    }
};

// One sequence of everything the user and the views are told: message boxes
// ("box <text>"), messages to the main window ("msg <number> <wParam>
// <name of lParam>"), view hints ("hint <number> <name of object>") and log
// rows ("log <text>"). Objects are named through Name(); others show as "?".
// Installs itself as message-box port, event port and log sink while it
// lives, answering boxes from a queue (then with the default button).
class Timeline : public IMessageBoxPort, public IAppEvents, public ILogRowSink {
public:
    Timeline()
        : previousBox_(GetMessageBoxPort()), previousEvents_(GetAppEvents())
    {
        GetLogView().Flush();
        SetMessageBoxPort(this);
        SetAppEvents(this);
        GetLogView().AttachSink(this);
    }
    ~Timeline() override
    {
        GetLogView().Flush();
        GetLogView().DetachSink(this);
        SetAppEvents(previousEvents_);
        SetMessageBoxPort(previousBox_);
    }
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    void Name(const void* object, const std::string& name) { names_[object] = name; }
    void Answer(int result) { answers_.push_back(result); }

    // Everything so far, log rows included.
    std::vector<std::string> Events()
    {
        GetLogView().Flush();
        return events_;
    }
    // Only the lines that start with prefix ("box ", "log ", ...).
    std::vector<std::string> Only(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& e : Events())
            if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
        return out;
    }
    void Clear()
    {
        GetLogView().Flush();
        events_.clear();
    }
    // Styles of the boxes shown, in order.
    std::vector<int> styles;

    int Show(const std::string& text, int style) override
    {
        GetLogView().Flush();
        events_.push_back("box " + text);
        styles.push_back(style);
        if (!answers_.empty()) {
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        }
        return (style & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    }
    std::intptr_t SendMessage(AppMessage msg, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        GetLogView().Flush();
        events_.push_back("msg " + std::to_string(static_cast<UINT>(msg)) + " " + std::to_string(wParam) + " " +
                          NameOf(reinterpret_cast<const void*>(lParam)));
        return 0;
    }
    void UpdateViews(ViewHint hint, const void* /*senderView*/, CObject* object) override
    {
        GetLogView().Flush();
        events_.push_back("hint " + std::to_string(static_cast<UINT>(hint)) + " " + NameOf(object));
    }
    void AddRow(const LogRecord& record, int /*fileId*/) override { events_.push_back("log " + record.message); }
    void ClearRows() override {}

private:
    std::string NameOf(const void* object) const
    {
        auto it = names_.find(object);
        return it == names_.end() ? std::string("?") : it->second;
    }

    IMessageBoxPort* previousBox_;
    IAppEvents* previousEvents_;
    std::map<const void*, std::string> names_;
    std::deque<int> answers_;
    std::vector<std::string> events_;
};

}  // namespace conntest
