#pragma once
// The logic of the heartbeat dialogs: the device list texts, the consumer
// time by which one device watches another, the rows of the list in both
// modes, the consumer entries "Change" writes, and the producer time.
#include <string>
#include <vector>

#include "WinTypes.h"

class CCanDevice;
class CCanOpen3Model;
class CDataExchange;

// "%2i %s": node id and product name.
std::string HeartbeatDeviceText(const CCanDevice& device);
// The time (bits 0 to 15) of the first consumer entry of watcher whose upper
// half names producerNode; 0 when there is none.
WORD ConsumerTime(const CCanDevice& watcher, int producerNode);

struct HeartbeatRow {
    std::string text;
    int nodeId = 0;
    std::string nodeText;
    std::string timeText;
};

// Mode 1: how every other device watches selected; mode 0: how selected
// watches them. Rows sorted by their text, as the list shows them.
std::vector<HeartbeatRow> BuildHeartbeatRows(const CCanOpen3Model& model, const CCanDevice& selected, int mode);
// The devices of the combo box, sorted by their text.
std::vector<CCanDevice*> HeartbeatComboDevices(const CCanOpen3Model& model);
// Every row device (looked up by node id) watches selected with time;
// returns whether anything was written.
bool ApplyConsumerTime(const CCanOpen3Model& model, const CCanDevice& selected, const std::vector<int>& rowNodes,
                       WORD time);

// The producer heartbeat time of the selected device. A device without a
// writable 0x1017 shows no time and keeps its entry as it is.
class ProducerTimeForm {
public:
    // Reads the time of device (none: empty).
    void Load(const CCanDevice* device);
    void DoDataExchange(CDataExchange& dx);
    // Writes the time into the device's 0x1017; true when the text changed.
    bool Write(CCanDevice* device) const;

    bool available = false;
    int time = 0;
    std::string text;  // what the edit shows when no time is available
};

// Control ids.
enum HeartbeatControl {
    IDC_HB_DEVICE = 1000,
    IDC_HB_TIME = 1063,
    IDC_HB_CONSUMERS = 1181,
    IDC_HB_CONSUMER_OF = 1182,
    IDC_HB_LIST = 1180,
    IDC_HB_CHANGE = 1184,
    IDC_HB_GLOBAL = 1068,
};
